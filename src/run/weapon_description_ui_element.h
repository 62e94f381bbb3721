// One page of the weapon panel: the weapon's description while it is unlocked, else its lock
// icon and how to unlock it.
#pragma once

#include "platform/core/component.h"
#include "platform/ui/ui.h"
#include "prefs/player_weapons.h"

namespace _local::Scripts::UI {

class WeaponDescriptionUIElement : public engine::Component {
 public:
  Whirlboom::Storage::PlayerWeapons weaponType = Whirlboom::Storage::PlayerWeapons::Shotgun;
  engine::Ref<engine::Text> unlockConditionText;
  engine::Ref<engine::Text> descriptionText;
  engine::Ref<engine::Object> lockIcon;

  bool unlocked() const;
  // Also at every enable.
  void Redraw();

 protected:
  void OnEnable() override;
};

}  // namespace _local::Scripts::UI
