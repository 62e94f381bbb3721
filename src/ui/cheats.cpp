/*
 * Offers operations that data can bind to buttons, each changing stored player state: the
 * crossbow's unlock flag or the advertising consent.
 */
#include "ui/cheats.h"

#include "platform/data/reflect.h"
#include "platform/screens/consent.h"
#include "prefs/player_preferences.h"

namespace Whirlboom {

using Storage::PlayerPreferences;
using Storage::PlayerWeapons;

void Cheats::UnlockCrossbow() {
  PlayerPreferences::SetWeaponUnlocked(PlayerWeapons::Crossbow, true);
}

void Cheats::LockCrossbow() {
  PlayerPreferences::SetWeaponUnlocked(PlayerWeapons::Crossbow, false);
}

// GDPRController checks the consent status in its Wake, so a controller already awake does not
// react.
void Cheats::ResetPrivacyConsent() {
  engine::ConsentService::DeleteAdvertisingConsent();
}

WB_REGISTER_COMPONENT(Cheats, "Cheats") {
  t.Op("UnlockCrossbow", &Cheats::UnlockCrossbow)
      .Op("LockCrossbow", &Cheats::LockCrossbow)
      .Op("ResetPrivacyConsent", &Cheats::ResetPrivacyConsent);
}

}  // namespace Whirlboom
