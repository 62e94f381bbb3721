/*
 * Pins down how player preferences map to stored integers. Most cases write through
 * PlayerPreferences and read the raw key from Settings, or plant a raw value and read it through
 * PlayerPreferences, so key names and number formats are part of what is tested. Failures are
 * expected as exceptions, whose exact texts MessageOf brings back for comparison.
 */
#include "prefs/player_preferences.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/storage/settings.h"

namespace {

using engine::Settings;
using Whirlboom::Storage::PlayerPreferences;
using Whirlboom::Storage::PlayerWeapons;

// Cases that expect defaults or an absent key rely on no value being left over from the case
// before.
class PlayerPreferencesTest : public ::testing::Test {
 protected:
  void SetUp() override { Settings::SetFolder(""); }
  void TearDown() override { Settings::SetFolder(""); }
  // Runs f and turns its outcome into a string, so a call that wrongly succeeds fails the
  // comparison with "no exception". Something thrown that is not a std::exception passes through.
  static std::string MessageOf(const std::function<void()>& f) {
    try {
      f();
    } catch (const std::exception& e) {
      return e.what();
    }
    return "no exception";
  }
};

TEST_F(PlayerPreferencesTest, AFreshInstallationReadsTheDefaults) {
  EXPECT_EQ(PlayerPreferences::SelectedWeapon(), PlayerWeapons::Shotgun);
  EXPECT_FALSE(PlayerPreferences::WeaponCrossbowUnlocked());
  EXPECT_FALSE(PlayerPreferences::IntroPart1Played());
  EXPECT_FALSE(PlayerPreferences::IntroFinished());
  EXPECT_EQ(PlayerPreferences::GamesStartedSinceIntroFinished(), 0);
  // The shotgun counts as unlocked with nothing stored.
  EXPECT_TRUE(PlayerPreferences::IsWeaponUnlocked(PlayerWeapons::Shotgun));
  EXPECT_FALSE(PlayerPreferences::IsWeaponUnlocked(PlayerWeapons::Crossbow));
}

TEST_F(PlayerPreferencesTest, EveryWriteReachesTheStoreAtOnce) {
  PlayerPreferences::SetIntroFinished(true);
  PlayerPreferences::SetIntroPart1Played(true);
  // Counting up is left to the caller: read, add one, write back, here 0 to 1.
  PlayerPreferences::SetGamesStartedSinceIntroFinished(
      PlayerPreferences::GamesStartedSinceIntroFinished() + 1);
  PlayerPreferences::SetSelectedWeapon(PlayerWeapons::Crossbow);
  EXPECT_EQ(Settings::GetInt("WB_IntroFinished"), 1);
  EXPECT_EQ(Settings::GetInt("WB_IntroPart1Played"), 1);
  EXPECT_EQ(Settings::GetInt("WB_GamesStartedSinceIntroFinished"), 1);
  // The enum's number is what gets saved, so renumbering PlayerWeapons would change the meaning of
  // existing saves.
  EXPECT_EQ(Settings::GetInt("WB_SelectedWeapon"), 2);
  Settings::SetInt("WB_IntroFinished", 0);  // nothing is cached
  EXPECT_FALSE(PlayerPreferences::IntroFinished());
}

TEST_F(PlayerPreferencesTest, TheShotgunCannotBeLockedAndTheCrossbowStoresItsFlag) {
  // Accepted without an exception, but ignored: no key is written either.
  PlayerPreferences::SetWeaponUnlocked(PlayerWeapons::Shotgun, false);
  EXPECT_TRUE(PlayerPreferences::IsWeaponUnlocked(PlayerWeapons::Shotgun));
  EXPECT_FALSE(Settings::HasKey("WB_WeaponCrossbowUnlocked"));
  PlayerPreferences::SetWeaponUnlocked(PlayerWeapons::Crossbow, true);
  EXPECT_EQ(Settings::GetInt("WB_WeaponCrossbowUnlocked"), 1);
  EXPECT_TRUE(PlayerPreferences::IsWeaponUnlocked(PlayerWeapons::Crossbow));
  PlayerPreferences::SetWeaponUnlocked(PlayerWeapons::Crossbow, false);
  EXPECT_EQ(Settings::GetInt("WB_WeaponCrossbowUnlocked"), 0);
}

TEST_F(PlayerPreferencesTest, AnyOtherWeaponIsNotImplementedAndChangesNothing) {
  // Numbers that name neither supported weapon; the cast lets them into the enum type.
  for (int n : {0, 3, -1}) {
    auto w = static_cast<PlayerWeapons>(n);
    EXPECT_EQ(MessageOf([&] { PlayerPreferences::IsWeaponUnlocked(w); }),
              "Weapon " + std::to_string(n) + " not yet implemented");
    EXPECT_EQ(MessageOf([&] { PlayerPreferences::SetWeaponUnlocked(w, true); }),
              "Weapon " + std::to_string(n) + " not yet implemented");
  }
  // The setter has to throw before it writes.
  EXPECT_FALSE(Settings::HasKey("WB_WeaponCrossbowUnlocked"));
}

TEST_F(PlayerPreferencesTest, AStoredFlagOtherThanZeroOrOneFailsEveryReadUntilWritten) {
  for (int bad : {2, -1}) {
    Settings::SetInt("WB_IntroFinished", bad);
    const std::string message = "Value must be 0 or 1, received " + std::to_string(bad);
    EXPECT_EQ(MessageOf([] { PlayerPreferences::IntroFinished(); }), message);
    // Asked twice because a failed read must neither repair the value nor remember a result.
    EXPECT_EQ(MessageOf([] { PlayerPreferences::IntroFinished(); }), message);
    EXPECT_EQ(Settings::GetInt("WB_IntroFinished"), bad);  // left as it was
  }
  // The weapon flag goes through the same check as the intro flag.
  Settings::SetInt("WB_WeaponCrossbowUnlocked", 7);
  EXPECT_EQ(MessageOf([] { PlayerPreferences::IsWeaponUnlocked(PlayerWeapons::Crossbow); }),
            "Value must be 0 or 1, received 7");
  PlayerPreferences::SetIntroFinished(true);  // the next write repairs it
  EXPECT_TRUE(PlayerPreferences::IntroFinished());
}

TEST_F(PlayerPreferencesTest, AStoredWeaponIsReturnedUnchecked) {
  // Unlike the flags, the number is only cast. A caller can therefore receive a weapon such as 0,
  // for which IsWeaponUnlocked throws.
  for (int n : {0, 7}) {
    Settings::SetInt("WB_SelectedWeapon", n);
    EXPECT_EQ(static_cast<int>(PlayerPreferences::SelectedWeapon()), n);
  }
}

}  // namespace
