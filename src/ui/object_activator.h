// Lets buttons in scene data show and hide the object it sits on (menu panels): the calls
// reach it while the object is hidden.
#pragma once

#include "platform/core/component.h"

namespace Whirlboom::Scripts::UI {

class ObjectActivator : public engine::Component {
 public:
  void SetActive(bool active);
  void Show() { SetActive(true); }
  void Hide() { SetActive(false); }
};

}  // namespace Whirlboom::Scripts::UI
