/*
 * Passes text to the alert's one or two text areas, tolerating an absent one, and removes the
 * alert on request.
 */
#include "hud/ui_alert.h"

#include "platform/core/world.h"
#include "platform/data/reflect.h"
#include "platform/ui/ui.h"

namespace _local::Scripts {

std::string UIAlert::text() const {
  return textArea ? textArea->GetText() : std::string();
}

void UIAlert::SetText(std::string value) {
  if (textArea) textArea->SetText(std::move(value));
}

void UIAlert::SetDetail(std::string value) {
  engine::Text* detail = detailArea.get();
  if (!detail) return;
  // Emptiness is tested before the string is moved away on the next line.
  detail->object().SetActive(!value.empty());
  detail->SetText(std::move(value));
}

void UIAlert::DestroySelf() {
  engine::Destroy(&object());
}

// The operations can be called by name, which is how an animation event reaches DestroySelf.
WB_REGISTER_COMPONENT(UIAlert, "UIAlert") {
  t.WB_FIELD(textArea)
      .WB_FIELD(detailArea)
      .Op("SetText", &UIAlert::SetText)
      .Op("SetDetail", &UIAlert::SetDetail)
      .Op("DestroySelf", &UIAlert::DestroySelf);
}

}  // namespace _local::Scripts
