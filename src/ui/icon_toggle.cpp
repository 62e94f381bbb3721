/*
 * Keeps an on/off state, shows one of two images to match it, and raises an event when it changes.
 * The button is listened to only while the component is enabled.
 */
#include "ui/icon_toggle.h"

#include "platform/data/event_binding.h"
#include "platform/data/reflect.h"

namespace lumenkit::ui {

void IconToggle::SetIsOn(bool value) {
  const bool old = _isOn;
  _isOn = value;
  // Refreshed even when the value is unchanged, which corrects images that were out of step; the
  // events below need a real change.
  UpdateIconState();
  if (value == old) return;
  if (value)
    onToggledOn.Raise();
  else
    onToggledOff.Raise();
}

void IconToggle::UpdateIconState() {
  if (engine::Image* on = enabledImage.get()) on->object().SetActive(_isOn);
  if (engine::Image* off = disabledImage.get()) off->object().SetActive(!_isOn);
}

void IconToggle::OnEnable() {
  UpdateIconState();
  if (engine::Button* b = togglingButton.get()) b->clicked.Add(this, &IconToggle::Toggle);
}

void IconToggle::OnDisable() {
  // Pairs with the Add in OnEnable, so enabling again does not make one click toggle twice.
  if (engine::Button* b = togglingButton.get()) b->clicked.Remove(this, &IconToggle::Toggle);
}

WB_REGISTER_COMPONENT(IconToggle, "IconToggle") {
  t.WB_FIELD(togglingButton)
      .WB_FIELD(enabledImage)
      .WB_FIELD(disabledImage)
      .WB_FIELD(onToggledOn)
      .WB_FIELD(onToggledOff)
      .Op("Toggle", &IconToggle::Toggle)
      .Op("SetIsOn", &IconToggle::SetIsOn)
      .Op("UpdateIconState", &IconToggle::UpdateIconState);
}

}  // namespace lumenkit::ui
