/*
 * Builds the shown text from the template at start, and again whenever scene data calls Redraw.
 */
#include "ui/set_application_version_text.h"

#include "platform/data/reflect.h"
#include "platform/services/application.h"

namespace Whirlboom::Scripts::UI {

void SetApplicationVersionText::Start() {
  Redraw();
}

void SetApplicationVersionText::Redraw() {
  const std::string token = _versionToken;
  const std::string& version = engine::Application::Version();
  std::string shown;
  // For "v{version}" and version 1.2 the token is found at 1: "v" and "1.2" are appended, from
  // becomes 10, and the tail is empty.
  std::size_t from = 0;
  for (std::size_t at; (at = textTemplate.find(token, from)) != std::string::npos;
       from = at + token.size())
    shown.append(textTemplate, from, at - from).append(version);
  shown.append(textTemplate, from);
  if (engine::Text* t = textField.get()) t->SetText(std::move(shown));
}

WB_REGISTER_COMPONENT(SetApplicationVersionText, "SetApplicationVersionText") {
  t.WB_FIELD(textField).WB_FIELD(textTemplate).Op("Redraw", &SetApplicationVersionText::Redraw);
}

}  // namespace Whirlboom::Scripts::UI
