/*
 * Shows either the description or the lock icon and unlock condition, according to the stored
 * unlock state.
 */
#include "run/weapon_description_ui_element.h"

#include "platform/data/reflect.h"
#include "prefs/player_preferences.h"

namespace _local::Scripts::UI {

bool WeaponDescriptionUIElement::unlocked() const {
  return Whirlboom::Storage::PlayerPreferences::IsWeaponUnlocked(weaponType);
}

void WeaponDescriptionUIElement::OnEnable() {
  Redraw();
}

// The unlock state is read from the preferences afresh and not cached, so a page already enabled
// needs another call after an unlock.
void WeaponDescriptionUIElement::Redraw() {
  if (engine::Text* t = descriptionText.get()) t->object().SetActive(unlocked());
  if (engine::Text* t = unlockConditionText.get()) t->object().SetActive(!unlocked());
  if (engine::Object* o = lockIcon.get()) o->SetActive(!unlocked());
}

WB_REGISTER_COMPONENT(WeaponDescriptionUIElement, "WeaponDescriptionUIElement") {
  t.WB_FIELD(weaponType)
      .WB_FIELD(unlockConditionText)
      .WB_FIELD(descriptionText)
      .WB_FIELD(lockIcon)
      .Op("Redraw", &WeaponDescriptionUIElement::Redraw);
}

}  // namespace _local::Scripts::UI
