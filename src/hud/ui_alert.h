// The component of the alert templates: a short text that the HUD sets when it creates the
// alert. The template's own animation shows it and calls DestroySelf at its end.
#pragma once

#include <string>

#include "platform/core/component.h"

namespace engine {
class Text;
}

namespace _local::Scripts {

class UIAlert : public engine::Component {
 public:
  engine::Ref<engine::Text> textArea;
  engine::Ref<engine::Text> detailArea;  // optional: a second, smaller line

  std::string text() const;
  void SetText(std::string value);
  // The second line; an empty one hides it.
  void SetDetail(std::string value);
  // Removes the alert's whole object (bound to the end of its animation).
  void DestroySelf();
};

}  // namespace _local::Scripts
