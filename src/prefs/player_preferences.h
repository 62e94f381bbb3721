// The progress that survives between launches, read and written straight through the stored
// settings at every use: nothing is cached here.
#pragma once

#include "prefs/player_weapons.h"

namespace Whirlboom::Storage {

class PlayerPreferences {
 public:
  static constexpr const char* SelectedWeaponKey = "WB_SelectedWeapon";
  static constexpr const char* WeaponCrossbowUnlockedKey = "WB_WeaponCrossbowUnlocked";
  static constexpr const char* IntroPart1PlayedKey = "WB_IntroPart1Played";
  static constexpr const char* IntroFinishedKey = "WB_IntroFinished";
  static constexpr const char* GamesStartedSinceIntroFinishedKey =
      "WB_GamesStartedSinceIntroFinished";

  static PlayerWeapons SelectedWeapon();
  static void SetSelectedWeapon(PlayerWeapons weapon);
  static bool WeaponCrossbowUnlocked();
  static void SetWeaponCrossbowUnlocked(bool value);
  static bool IntroPart1Played();
  static void SetIntroPart1Played(bool value);
  static bool IntroFinished();
  static void SetIntroFinished(bool value);
  static int GamesStartedSinceIntroFinished();
  static void SetGamesStartedSinceIntroFinished(int value);

  static bool IsWeaponUnlocked(PlayerWeapons weapon);
  static void SetWeaponUnlocked(PlayerWeapons weapon, bool value);

  static int BoolToInt(bool value) { return value ? 1 : 0; }
  // 1 -> true, 0 -> false; anything else throws "Value must be 0 or 1, received N".
  static bool IntToBool(int value);
};

}  // namespace Whirlboom::Storage
