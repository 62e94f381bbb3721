// An on/off button that shows one of two images and announces each change of state.
#pragma once

#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/ui/ui.h"

namespace lumenkit::ui {

class IconToggle : public engine::Component {
 public:
  engine::Ref<engine::Button> togglingButton;
  engine::Ref<engine::Image> enabledImage;   // shown while on
  engine::Ref<engine::Image> disabledImage;  // shown while off
  engine::Event<> onToggledOn;
  engine::Event<> onToggledOff;

  bool IsOn() const { return _isOn; }
  // Shows the matching image (also when the state stays), then raises the event of the new
  // state when it changed.
  void SetIsOn(bool value);
  void Toggle() { SetIsOn(!_isOn); }
  void UpdateIconState();

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  bool _isOn = true;
};

}  // namespace lumenkit::ui
