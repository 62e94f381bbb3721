/*
 * Shows the icon mapped to the stored weapon choice and remembers which weapon it drew, so that
 * later checks return early until the choice changes.
 */
#include "run/sync_icon_with_selected_weapon.h"

#include "platform/core/time.h"
#include "platform/data/reflect.h"
#include "prefs/player_preferences.h"

namespace _local::Scripts {

void SyncIconWithSelectedWeapon::OnEnable() {
  Redraw();
}

void SyncIconWithSelectedWeapon::Update() {
  if (redrawPeriodically && engine::Time::FrameCount() % 30 == 0) Redraw();
}

void SyncIconWithSelectedWeapon::Redraw() {
  const auto selected = Whirlboom::Storage::PlayerPreferences::SelectedWeapon();
  if (static_cast<int>(selected) == displayedWeapon) return;
  // The first matching entry wins. With no match displayedWeapon keeps its value, so the search
  // runs again at the next check.
  for (const WeaponIconMapElement& e : weaponIcons) {
    if (e.weaponType != selected) continue;
    if (engine::Image* image = iconToSync.get()) image->SetSprite(e.icon);
    displayedWeapon = static_cast<int>(selected);
    return;
  }
}

WB_REGISTER_RECORD(WeaponIconMapElement, "WeaponIconMapElement") {
  t.WB_FIELD(weaponType).WB_FIELD(icon);
}

WB_REGISTER_COMPONENT(SyncIconWithSelectedWeapon, "SyncIconWithSelectedWeapon") {
  t.WB_FIELD(iconToSync).WB_FIELD(weaponIcons).WB_FIELD(redrawPeriodically);
}

}  // namespace _local::Scripts
