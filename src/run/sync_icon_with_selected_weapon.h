// An image that shows the icon of the chosen weapon, checked at enable and every 30 frames.
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/render/sprite.h"
#include "platform/ui/ui.h"
#include "prefs/player_weapons.h"

namespace _local::Scripts {

struct WeaponIconMapElement {
  Whirlboom::Storage::PlayerWeapons weaponType = Whirlboom::Storage::PlayerWeapons::Shotgun;
  const engine::Sprite* icon = nullptr;
};

class SyncIconWithSelectedWeapon : public engine::Component {
 public:
  engine::Ref<engine::Image> iconToSync;
  std::vector<WeaponIconMapElement> weaponIcons;
  bool redrawPeriodically = true;

 protected:
  void OnEnable() override;
  void Update() override;

 private:
  void Redraw();
  int displayedWeapon = 0;  // none until the first icon is set
};

}  // namespace _local::Scripts
