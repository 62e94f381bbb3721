// Shows the application's version in a text, through a template ("v{version}").
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/ui/ui.h"

namespace Whirlboom::Scripts::UI {

class SetApplicationVersionText : public engine::Component {
 public:
  engine::Ref<engine::Text> textField;
  std::string textTemplate = "v{version}";

  // Every "{version}" of the template becomes the version; a template without it shows as is.
  void Redraw();

 protected:
  void Start() override;

 private:
  static constexpr const char* _versionToken = "{version}";
};

}  // namespace Whirlboom::Scripts::UI
