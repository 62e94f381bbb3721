// End-to-end runs of the real game binary from its main menu, driven by scripted clicks.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

#include "test_support.h"

namespace {

// Test cases hand Run a click script. It launches the game binary on the fixture's temporary data
// folder, and the checks then read the captured log, the exit code or the settings.json left
// behind. Launches within one test share that folder, so whatever the first one stores is what the
// second starts from. A new folder has no stored consent, so scripts that need the menu confirm
// the dialog before their first menu click.
constexpr const char* kConfirm = "ConsentDialog/Panel/Buttons/confirm";

class MenuRun : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = testing_support::MakeTempDir(); }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  // Runs the game from its first scene with these clicks ("<frame> <path>" a line).
  int Run(const std::string& clicks, int frames, std::vector<std::string> extra = {}) {
    // Rewritten by each call, so a second launch with "" gets an empty script instead of replaying
    // the earlier clicks.
    std::string input = dir_ + "/input.txt";
    // The unnamed stream closes at the end of this statement, which puts the whole script on disk
    // before the game opens it.
    std::ofstream(input) << clicks;
    std::vector<std::string> args = {"--headless", "--frames", std::to_string(frames),
                                     "--seed",     "3",        "--data-dir",
                                     dir_,         "--input",  input};
    args.insert(args.end(), extra.begin(), extra.end());
    return testing_support::RunGameBinary(args, &out_, &err_);
  }
  // Counts in the log of the latest launch. The search resumes one character after each hit, so
  // overlapping matches count too. Ending the text with a newline pins the end of the message as
  // well.
  int Count(const std::string& text) const {
    int n = 0;
    for (std::size_t at = err_.find(text); at != std::string::npos; at = err_.find(text, at + 1))
      ++n;
    return n;
  }
  // Read from disk at each call. A missing or malformed file makes parse throw, which fails the
  // test; an absent key reads as null, which equals no number.
  nlohmann::json Stored() const {
    std::ifstream in(dir_ + "/settings.json");
    return nlohmann::json::parse(in);
  }
  std::string dir_, out_, err_;
};

TEST_F(MenuRun, TheFirstLaunchAsksForConsentOnceAndPlayFadesIntoTheArena) {
  ASSERT_EQ(
      Run(std::string("10 click ") + kConfirm + "\n30 click MainMenu/Canvas/Main/Play\n", 150), 0)
      << err_;
  EXPECT_EQ(Count("Not showing GDPR dialog"), 0) << err_;
  // Confirming with the toggle untouched counts as a refusal, which the next launch reports as
  // Revoked.
  EXPECT_EQ(Count("[info] Toggle ID: toggle_advertising; Value: False\n"), 1) << err_;
  EXPECT_EQ(Count("[info] Disabled tailored ads\n"), 1);
  EXPECT_EQ(Count("[info] Scene Game loaded, fading in\n"), 1) << err_;
  EXPECT_EQ(Count("[info] Selected Weapon: shotgun\n"), 1);
  EXPECT_EQ(Count("[error]"), 0) << err_;

  ASSERT_EQ(Run("", 30), 0) << err_;
  EXPECT_EQ(Count("[info] Not showing GDPR dialog: advertisingConsent status is Revoked.\n"), 1)
      << err_;
}

TEST_F(MenuRun, MusicSwitchedOffInTheSettingsStaysOffAtTheNextLaunch) {
  ASSERT_EQ(Run(std::string("5 click ") + kConfirm +
                    "\n10 click MainMenu/Canvas/Main/Settings\n"
                    "20 click MainMenu/Canvas/Settings/Music\n"
                    "30 click MainMenu/Canvas/Settings/Back\n",
                40),
            0)
      << err_;
  EXPECT_EQ(Count("[info] Disabling Music\n"), 1) << err_;
  EXPECT_EQ(Stored()["Setting_Music"], 0);
  ASSERT_EQ(Run("", 30), 0) << err_;
  // This launch has no clicks, so the line can only come from the stored 0.
  EXPECT_EQ(Count("[info] Disabling Music\n"), 1) << err_;
  EXPECT_EQ(Count("Sound"), 0) << err_;  // the sound switch was never touched
}

TEST_F(MenuRun, TheChosenWeaponIsTheOneTheHeroCarries) {
  const std::string choose = std::string("5 click ") + kConfirm +
                             "\n10 click MainMenu/Canvas/Main/Settings\n"
                             "15 click MainMenu/Canvas/Settings/Cheats/UnlockCrossbow\n"
                             "20 click MainMenu/Canvas/Settings/Back\n"
                             "25 click MainMenu/Canvas/Main/Weapon\n"
                             "30 click MainMenu/Canvas/Weapon/Next\n"
                             "35 click MainMenu/Canvas/Weapon/Back\n"
                             "40 click MainMenu/Canvas/Main/Play\n";
#ifdef NDEBUG
  // Outside a debug build the cheats are gone, so the crossbow stays locked, and the click
  // that found nothing fails the run.
  ASSERT_EQ(Run(choose, 150), 1) << err_;
  EXPECT_EQ(Count("[error] Scripted click at frame 15: no active clickable object at "
                  "'MainMenu/Canvas/Settings/Cheats/UnlockCrossbow'"),
            1)
      << err_;
  EXPECT_EQ(Count("[info] Selected Weapon: shotgun\n"), 1) << err_;
#else
  ASSERT_EQ(Run(choose, 150), 0) << err_;
#endif
  // Back to a fresh start: the script's click at frame 5 needs the consent dialog again, and an
  // unlock left by the first pass would prove nothing here.
  std::filesystem::remove(dir_ + "/settings.json");
  // With --debug the cheats are there in either build, so the whole script must succeed.
  ASSERT_EQ(Run(choose, 150, {"--debug"}), 0) << err_;
  EXPECT_EQ(Count("[error]"), 0) << err_;
  EXPECT_EQ(Count("[info] Selected Weapon: crossbow\n"), 1) << err_;
  EXPECT_EQ(Stored()["WB_SelectedWeapon"], 2);
  EXPECT_EQ(Stored()["WB_WeaponCrossbowUnlocked"], 1);
}

TEST_F(MenuRun, TheStoredSettingsHoldOnlyIntegersUnderKnownKeys) {
  ASSERT_EQ(Run(std::string("5 click ") + kConfirm +
                    "\n10 click MainMenu/Canvas/Main/Settings\n"
                    "15 click MainMenu/Canvas/Settings/Sound\n"
                    "20 click MainMenu/Canvas/Settings/ResetStory\n"
                    "25 click MainMenu/Canvas/Settings/Back\n"
                    "30 click MainMenu/Canvas/Main/Weapon\n"
                    "35 click MainMenu/Canvas/Weapon/Back\n"
                    "40 click MainMenu/Canvas/Main/Play\n",
                150),
            0)
      << err_;
  // A setting newly stored along this path has to be added here, or the loop below fails.
  const std::set<std::string> known = {"WB_SelectedWeapon",
                                       "WB_WeaponCrossbowUnlocked",
                                       "WB_IntroPart1Played",
                                       "WB_IntroFinished",
                                       "WB_GamesStartedSinceIntroFinished",
                                       "Setting_Music",
                                       "Setting_Sound",
                                       "Consent_Advertising"};
  nlohmann::json stored = Stored();
  // An empty object would let the loop pass without checking anything.
  EXPECT_FALSE(stored.empty());
  for (auto it = stored.begin(); it != stored.end(); ++it) {
    EXPECT_TRUE(known.count(it.key())) << it.key();
    EXPECT_TRUE(it.value().is_number_integer()) << it.key();
  }
  EXPECT_EQ(stored["Setting_Sound"], 0);
  // The reset leaves zeros, and the 110 frames after Play are too few for the intro to store
  // progress again.
  EXPECT_EQ(stored["WB_IntroFinished"], 0);
  EXPECT_EQ(stored["WB_IntroPart1Played"], 0);
  EXPECT_EQ(stored["Consent_Advertising"], 0);
}

TEST_F(MenuRun, AClickOnAPathThatIsNotThereIsAClearError) {
  // The exit code is left unchecked; the log must name both the frame and the full path.
  Run("5 click MainMenu/Canvas/Main/Quit\n", 10);
  EXPECT_NE(err_.find("[error] Scripted click at frame 5: no active clickable object at "
                      "'MainMenu/Canvas/Main/Quit'"),
            std::string::npos)
      << err_;
}

}  // namespace
