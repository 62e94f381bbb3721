/*
 * Keeps the player's weapon choice, unlocks and intro progress as integers in engine::Settings,
 * each under its own key. Flags pass through a strict 0-or-1 conversion, so a damaged value throws
 * when read. A weapon added to the enum needs a case in both unlock switches, or those calls
 * throw.
 */
#include "prefs/player_preferences.h"

#include <stdexcept>

#include "platform/core/format.h"
#include "platform/data/reflect.h"
#include "platform/storage/settings.h"

namespace Whirlboom::Storage {
namespace {

// A flag never written reads as 0, so it is false.
bool ReadFlag(const char* key) {
  return PlayerPreferences::IntToBool(engine::Settings::GetInt(key, 0));
}
void WriteFlag(const char* key, bool v) {
  engine::Settings::SetInt(key, PlayerPreferences::BoolToInt(v));
}

[[noreturn]] void NotImplemented(PlayerWeapons weapon) {
  throw std::invalid_argument(
      engine::Format("Weapon {0} not yet implemented", static_cast<int>(weapon)));
}

}  // namespace

bool PlayerPreferences::IntToBool(int value) {
  // Other values are refused, not taken as true: 2 throws.
  if (value == 1) return true;
  if (value == 0) return false;
  throw std::invalid_argument(engine::Format("Value must be 0 or 1, received {0}", value));
}

PlayerWeapons PlayerPreferences::SelectedWeapon() {
  // The default 1 is Shotgun, which IsWeaponUnlocked always allows. The stored number is cast
  // unchecked, and one matching no weapon makes IsWeaponUnlocked throw.
  return static_cast<PlayerWeapons>(engine::Settings::GetInt(SelectedWeaponKey, 1));
}
void PlayerPreferences::SetSelectedWeapon(PlayerWeapons weapon) {
  engine::Settings::SetInt(SelectedWeaponKey, static_cast<int>(weapon));
}
bool PlayerPreferences::WeaponCrossbowUnlocked() {
  return ReadFlag(WeaponCrossbowUnlockedKey);
}
void PlayerPreferences::SetWeaponCrossbowUnlocked(bool v) {
  WriteFlag(WeaponCrossbowUnlockedKey, v);
}
bool PlayerPreferences::IntroPart1Played() {
  return ReadFlag(IntroPart1PlayedKey);
}
void PlayerPreferences::SetIntroPart1Played(bool v) {
  WriteFlag(IntroPart1PlayedKey, v);
}
bool PlayerPreferences::IntroFinished() {
  return ReadFlag(IntroFinishedKey);
}
void PlayerPreferences::SetIntroFinished(bool v) {
  WriteFlag(IntroFinishedKey, v);
}
int PlayerPreferences::GamesStartedSinceIntroFinished() {
  return engine::Settings::GetInt(GamesStartedSinceIntroFinishedKey, 0);
}
void PlayerPreferences::SetGamesStartedSinceIntroFinished(int v) {
  engine::Settings::SetInt(GamesStartedSinceIntroFinishedKey, v);
}

bool PlayerPreferences::IsWeaponUnlocked(PlayerWeapons weapon) {
  switch (weapon) {
    case PlayerWeapons::Shotgun:
      return true;
    case PlayerWeapons::Crossbow:
      return WeaponCrossbowUnlocked();
  }
  // NotImplemented is [[noreturn]], so no return value is needed here.
  NotImplemented(weapon);
}

void PlayerPreferences::SetWeaponUnlocked(PlayerWeapons weapon, bool value) {
  switch (weapon) {
    case PlayerWeapons::Shotgun:
      return;  // always available
    case PlayerWeapons::Crossbow:
      SetWeaponCrossbowUnlocked(value);
      return;
  }
  NotImplemented(weapon);
}

// Settings stores these numbers, so renumbering a weapon would change what an existing save
// selects.
WB_REGISTER_ENUM(PlayerWeapons, "PlayerWeapons", {{"Shotgun", 1}, {"Crossbow", 2}});

}  // namespace Whirlboom::Storage
