// The arena's run flow on its own scene data (the screens, their buttons, the replay) and in
// runs of the real game binary (the bot through the buttons, --runs, --replay-gif).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "audio/music_manager.h"
#include "combat/enemy_spawner.h"
#include "combat/living_being.h"
#include "platform/audio/audio.h"
#include "platform/core/app_focus.h"
#include "platform/core/back_key.h"
#include "platform/core/time.h"
#include "platform/data/loader.h"
#include "platform/input/input_script.h"
#include "platform/services/clip_player.h"
#include "platform/storage/settings.h"
#include "platform/ui/ui.h"
#include "prefs/player_preferences.h"
#include "run/gif_recorder.h"
#include "run/level_controller.h"
#include "run/power_ups/base_power_up.h"
#include "test_support.h"

// An image library's own GIF reader opens the replay.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif
#include <stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace {

using testing_support::LogCapture;
using testing_support::RunFrames;
using Whirlboom::Storage::PlayerPreferences;

// Tests the arena from two sides. The in-process tests build an Arena, which loads the Game scene
// into its own world, then report kills, hurt the hero and click buttons by path, checking after
// some frames which screens show and what was logged. The RunFlowBinary tests start the game
// binary headless on a temporary data folder and judge it by exit code, captured log and JSON
// summary. Settings, time scale and active power-ups are shared by the whole process, so an Arena
// resets them. After a scene reload Find must run again, because the pointers held belong to the
// old scene.
struct Arena {
  engine::World world;
  Whirlboom::LevelController* level = nullptr;
  Whirlboom::EnemySpawner* spawner = nullptr;
  Whirlboom::LivingBeing* hero = nullptr;

  // The settings are emptied and the intro marked finished before the scene loads, because the
  // level reads that flag while it starts and logs that it skips the intro. Tests that look for
  // that line therefore create their LogCapture ahead of the Arena.
  Arena() {
    engine::Settings::SetFolder("");
    engine::Settings::DeleteAll();
    PlayerPreferences::SetIntroFinished(true);
    engine::AppFocus::Set(true);
    engine::InstallSceneLoading(world);
    world.SetBuildList({"MainMenu", "Game"});
    EXPECT_TRUE(world.LoadSceneNow("Game"));
    // Comes before the first frame, so the spawner is already off when frames begin to run.
    Find();
    RunFrames(world, 2);
  }
  // This body runs before the world member is destroyed, so the power-ups are purged while their
  // world still exists. The time scale goes back to 1 because a test may end with the game
  // stopped, and the next one would inherit that.
  ~Arena() {
    engine::Settings::DeleteAll();
    Whirlboom::BasePowerUp::PurgeActivePowerUps();
    engine::Time::SetTimeScale(1);
  }
  // Looks the objects up by path and tag and uses the results unchecked, so the Game scene must be
  // loaded when this is called.
  void Find() {
    level = world.FindByPath("LevelController")->GetComponent<Whirlboom::LevelController>();
    spawner = world.FindByPath("EnemySpawner")->GetComponent<Whirlboom::EnemySpawner>();
    spawner->SetEnabled(false);  // only the kills the test makes
    hero = world.FindWithTag("Player")->GetComponent<Whirlboom::LivingBeing>();
  }
  // A path that finds nothing counts as not shown, just like an object that is inactive itself or
  // under an inactive parent.
  bool Shown(const char* path) const {
    const engine::Object* o = world.FindByPath(path);
    return o && o->ActiveInHierarchy();
  }
  // The frame after the click lets the button's effect reach the scene before the caller checks
  // it. A click that fails is reported with its path, and the test goes on.
  void Click(const char* path) {
    EXPECT_TRUE(engine::ClickObject(world, path)) << path;
    RunFrames(world, 1);
  }
  // Invincibility is cleared first so that the hit counts, and 1000 is far beyond the 3 health a
  // revived hero has. Two frames then let the death bring up its screen.
  void HeroDies() {
    hero->invincible = false;
    hero->TakeDamage(1000);
    RunFrames(world, 2);
  }
};

TEST(ArenaRunFlow, TheScreensAndTheirButtonsTakeARunFromPauseToRestart) {
  LogCapture log;
  Arena a;
  EXPECT_TRUE(a.Shown("HUD"));
  for (const char* screen : {"Screens/PauseScreen", "Screens/ExtraLifeScreen",
                             "Screens/GameOverScreen", "Screens/VictoryScreen"})
    EXPECT_FALSE(a.Shown(screen)) << screen;
  ASSERT_NE(Whirlboom::Audio::MusicManager::instance(), nullptr);
  EXPECT_EQ(Whirlboom::Audio::MusicManager::instance()->CurrentlyPlayingMusicType(),
            Whirlboom::Audio::MusicType::Gameplay);
  EXPECT_TRUE(log.Has("[info] Player already finished intro. Skipping."));

  a.Click("HUD/Safe/Pause");
  EXPECT_TRUE(a.Shown("Screens/PauseScreen"));
  // The pause works by stopping scaled time, yet the Resume click below still has to get through,
  // so the buttons must not depend on the time scale.
  EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 0);
  a.Click("Screens/PauseScreen/Panel/Resume");
  EXPECT_FALSE(a.Shown("Screens/PauseScreen"));
  EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 1);

  // Kills decide what a death leads to: after these six the first death offers an extra life. That
  // life is used up by Take, so the second death ends the run.
  for (int i = 0; i < 6; ++i) a.spawner->EnemyKilled(nullptr);
  a.HeroDies();
  ASSERT_TRUE(a.Shown("Screens/ExtraLifeScreen"));
  EXPECT_FALSE(a.Shown("HUD"));
  a.Click("Screens/ExtraLifeScreen/Panel/Take");
  EXPECT_TRUE(a.Shown("HUD"));
  EXPECT_EQ(a.hero->health, 3);
  RunFrames(a.world, 150);  // past the revival's invincibility
  a.HeroDies();
  ASSERT_TRUE(a.Shown("Screens/GameOverScreen"));
  // The kills were made before the revival, so a count of 6 also shows that taking the extra life
  // keeps the run's score.
  EXPECT_EQ(a.world.FindByPath("Screens/GameOverScreen/Panel/Kills/Count")
                ->GetComponent<engine::Text>()
                ->text,
            "6");
  auto* gif = a.world.FindByPath("Replay")->GetComponent<GifRecorder>();
  auto* player = a.world.FindByPath("Screens/GameOverScreen/Panel/ReplayFrame/Clip")
                     ->GetComponent<engine::ClipPlayer>();
  // Checked before the comparison, because two null clips would compare equal and pass.
  ASSERT_NE(gif->clip(), nullptr);
  EXPECT_EQ(player->Clip(), gif->clip()) << "the game over hands the replay to its screen";

  a.Click("Screens/GameOverScreen/Panel/Restart");
  EXPECT_TRUE(log.Has("[info] Restarting Level"));
  // The restart loads the scene again over several frames. These 60 leave it time to finish before
  // the new objects are looked up.
  RunFrames(a.world, 60);
  EXPECT_EQ(log.Count("[info] Player already finished intro. Skipping."), 2);
  a.Find();
  EXPECT_FALSE(a.Shown("Screens/GameOverScreen"));
  EXPECT_TRUE(a.Shown("HUD"));
  // One start comes from the Arena's own load and one from the restart. The count begins at zero
  // because the Arena emptied the settings.
  EXPECT_EQ(PlayerPreferences::GamesStartedSinceIntroFinished(), 2);
  EXPECT_EQ(log.Errors(), 0) << log.Joined();
}

TEST(ArenaRunFlow, ARestartAfterTheGameOverCarriesTheRunsTrackOn) {
  // A run without a sound device makes no music; made beforehand, it plays on frame time.
  for (const char* clip : {"music_gameplay_1", "music_gameplay_2", "jingle_game_over"})
    engine::AudioClips::Render(engine::AudioClips::Get(clip));
  LogCapture log;
  Arena a;
  Whirlboom::Audio::MusicManager* music = Whirlboom::Audio::MusicManager::instance();
  ASSERT_NE(music, nullptr);
  // Manager, source and track are remembered from before the restart, so the comparisons at the
  // end can show that the same ones came through the scene reload.
  engine::AudioSource* source = music->audioSource.get();
  const engine::AudioClip* track = music->CurrentlyPlayingMusicClip();
  RunFrames(a.world, 120);
  ASSERT_TRUE(source->IsPlaying());
  // About 120 frames lie behind this position and about 60 follow the restart. A track begun again
  // from zero would reach roughly half of it and fail the last comparison.
  const float before = source->PlaybackTime();
  ASSERT_GT(before, 1.5f);

  // No kill was made in this run, so the death goes straight to the game over without offering an
  // extra life.
  a.HeroDies();
  ASSERT_TRUE(a.Shown("Screens/GameOverScreen"));
  EXPECT_TRUE(music->IsJinglePlaying());
  // The jingle plays over the held track without replacing it, so the current music type stays
  // Gameplay.
  EXPECT_EQ(music->CurrentlyPlayingMusicType(), Whirlboom::Audio::MusicType::Gameplay);
  a.Click("Screens/GameOverScreen/Panel/Restart");
  RunFrames(a.world, 60);
  a.Find();
  ASSERT_TRUE(a.Shown("HUD"));
  EXPECT_EQ(Whirlboom::Audio::MusicManager::instance(), music);
  EXPECT_FALSE(music->IsJinglePlaying());
  EXPECT_TRUE(source->IsPlaying());
  EXPECT_EQ(music->CurrentlyPlayingMusicClip(), track);
  EXPECT_GE(source->PlaybackTime(), before) << "the track goes on from where it was held";
  EXPECT_EQ(log.Errors(), 0) << log.Joined();
}

TEST(ArenaRunFlow, DecliningTheExtraLifeStillShowsTheReplay) {
  LogCapture log;
  Arena a;
  // Five kills are enough to bring up the offer that this test declines.
  for (int i = 0; i < 5; ++i) a.spawner->EnemyKilled(nullptr);
  a.HeroDies();
  a.Click("Screens/ExtraLifeScreen/Panel/Decline");
  EXPECT_TRUE(a.Shown("Screens/GameOverScreen"));
  EXPECT_FALSE(a.Shown("Screens/ExtraLifeScreen"));
  auto* gif = a.world.FindByPath("Replay")->GetComponent<GifRecorder>();
  auto* player = a.world.FindByPath("Screens/GameOverScreen/Panel/ReplayFrame/Clip")
                     ->GetComponent<engine::ClipPlayer>();
  // As above, a null clip must be ruled out first, or two nulls would pass for a replay that was
  // handed over.
  ASSERT_NE(gif->clip(), nullptr);
  EXPECT_EQ(player->Clip(), gif->clip());
  EXPECT_EQ(log.Errors(), 0) << log.Joined();
}

TEST(ArenaRunFlow, AVictoryShowsItsScreenAndLeavingAPausedRunKeepsTheClockGoing) {
  LogCapture log;
  Arena a;
  engine::Object* boss = engine::Instantiate(engine::Templates::Get("Boss"), engine::Vec3{0, 8, 0});
  // The boss gets his health when his start runs, so one frame has to pass before he can be hurt
  // to death.
  RunFrames(a.world, 1);
  auto* bossBeing = boss->GetComponent<Whirlboom::LivingBeing>();
  // The test placed the boss itself, so it also connects his death to the spawner. This must
  // happen before the damage, or the death would go unheard and no victory would follow.
  bossBeing->onDeath.Add(a.spawner, &Whirlboom::EnemySpawner::BossKilled);
  bossBeing->TakeDamage(9000);
  RunFrames(a.world, 100);
  ASSERT_TRUE(a.Shown("Screens/VictoryScreen"));
  EXPECT_TRUE(a.Shown("Screens/VictoryScreen/Panel/CrossbowUnlocked"));
  EXPECT_EQ(PlayerPreferences::SelectedWeapon(), Whirlboom::Storage::PlayerWeapons::Crossbow);
  a.Click("Screens/VictoryScreen/Panel/Restart");
  RunFrames(a.world, 60);
  a.Find();
  // The crossbow the victory chose is the one the next run carries.
  EXPECT_TRUE(log.Has("[info] Selected Weapon: crossbow"));

  // No frame runs between the key press and the check, so the pause has to open within the press
  // itself.
  engine::BackKey::Press();
  ASSERT_TRUE(a.Shown("Screens/PauseScreen"));
  a.Click("Screens/PauseScreen/Panel/Menu");
  RunFrames(a.world, 60);
  EXPECT_EQ(a.world.ActiveScene().name, "MainMenu");
  // The time scale outlives the scene it was set in, so a menu reached with it still at 0 would
  // stand still.
  EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 1);
  EXPECT_EQ(log.Errors(), 0) << log.Joined();
}

// ---------------------------------------------------------------- the binary

class RunFlowBinary : public ::testing::Test {
 protected:
  // Marks the intro as finished, so the runs begin with play. The temporary stream closes at the
  // end of its statement, which puts the file on disk before the binary starts.
  void SetUp() override {
    dir_ = testing_support::MakeTempDir();
    std::ofstream(dir_ + "/settings.json") << "{\"WB_IntroFinished\": 1}";
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  // Adds the flags these tests share and returns the exit code. Count and Summary read what the
  // run left in err_ and out_, so they are of use only after this.
  int Run(std::vector<std::string> args) {
    args.insert(args.end(), {"--headless", "--data-dir", dir_});
    return testing_support::RunGameBinary(args, &out_, &err_);
  }
  // Counts matches in the log, moving on by one character after each. Callers end a text with a
  // newline where the whole rest of the line has to match.
  int Count(const std::string& text) const {
    int n = 0;
    for (std::size_t at = err_.find(text); at != std::string::npos; at = err_.find(text, at + 1))
      ++n;
    return n;
  }
  // Parses from the last opening brace to the end of the output, so the summary must be the last
  // thing printed and hold no nested object, whose brace would be found instead. Without a brace
  // substr throws, which fails the test.
  nlohmann::json Summary() const { return nlohmann::json::parse(out_.substr(out_.rfind('{'))); }
  std::string dir_, out_, err_;
};

TEST_F(RunFlowBinary, TheBotPlaysThreeRunsThroughTheButtons) {
  // Without a GL picture, to keep it quick: the replay is tested where it is drawn.
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  // Copied, because setenv may invalidate the pointer that getenv returned.
  const std::string saved = driver ? driver : "";
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  // A seed whose three runs all end at the game-over screen (on some the bot wins).
  const int code = Run({"--scene", "Game", "--seed", "3", "--bot", "--runs", "3", "--summary"});
  // Restored before the first ASSERT, which would leave the test at once and let the dummy driver
  // leak into later tests.
  if (driver)
    setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
  else
    unsetenv("SDL_VIDEODRIVER");
  ASSERT_EQ(code, 0) << err_.substr(0, 3000);
  EXPECT_EQ(Count("[error]"), 0) << err_.substr(0, 3000);
  EXPECT_EQ(Count("[info] Player already finished intro. Skipping.\n"), 3);
  EXPECT_EQ(Count("[info] Runs played by the bot: 3\n"), 1);
  // Equal counts mean that the bot took every extra life it was offered.
  EXPECT_EQ(Count("[info] Giving player extra life\n"),
            Count("[info] Showing extra life screen\n"));
  nlohmann::json s = Summary();
  EXPECT_EQ(s["runs"], 3) << s.dump();
  // Each run ends in a game over or a victory; a game over's restart button starts the next run,
  // a victory's menu button the menu and then Play, and the last run starts nothing.
  const int gameOvers = Count("[info] Showing game over screen\n");
  const int victories = s["victories"].get<int>();
  EXPECT_EQ(gameOvers + victories, 3) << s.dump();
  EXPECT_EQ(Count("[info] Showing victory screen\n"), victories);
  const int restarts = Count("[info] Restarting Level\n");
  // Three game overs give two restarts, as the last run starts nothing. Two game overs followed by
  // a final victory also give two, which then equals the number of game overs.
  EXPECT_GE(restarts, gameOvers - 1);
  EXPECT_LE(restarts, gameOvers);
  // An extra life is given after a death that did not end the run, so it adds one to the deaths.
  // Three game overs and two extra lives make five.
  EXPECT_EQ(s["deaths"].get<int>(), gameOvers + Count("[info] Giving player extra life\n"))
      << s.dump();
  EXPECT_EQ(s["bossKilled"], victories > 0);
}

TEST_F(RunFlowBinary, TheReplayOfTheLastDeathIsWrittenAsAGif) {
  // Nobody plays: the goblins get the hero within seconds, long enough for a full clip.
  const std::string gif = dir_ + "/replay.gif";
  ASSERT_EQ(
      Run({"--scene", "Game", "--seed", "5", "--frames", "1500", "--replay-gif", gif, "--summary"}),
      0)
      << err_;
  // Recording needs a GL picture. Where there is none the game says so in its log, and the test is
  // skipped instead of failing.
  if (Count("records nothing in this headless run") > 0) GTEST_SKIP() << "no GL here: " << err_;
  ASSERT_EQ(Count("[info] Showing game over screen\n"), 1) << err_;
  const int frames = Summary()["clipFrames"];
  EXPECT_EQ(frames, 75);  // 5 s at 15 frames a second
  EXPECT_EQ(Count("[info] Replay of 75 frames written to " + gif + "\n"), 1) << err_;
  std::ifstream in(gif, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  const std::string data = bytes.str();
  int* delays = nullptr;
  int w = 0, h = 0, n = 0, comp = 0;
  // Asks for four channels and gets the frames in one block, with the delays in a second one. Both
  // belong to the caller and are released with stbi_image_free.
  stbi_uc* pixels =
      stbi_load_gif_from_memory(reinterpret_cast<const stbi_uc*>(data.data()),
                                static_cast<int>(data.size()), &delays, &w, &h, &n, &comp, 4);
  ASSERT_NE(pixels, nullptr) << stbi_failure_reason();
  EXPECT_EQ(n, 75);
  EXPECT_EQ(w, 270);
  EXPECT_EQ(h, 480);
  stbi_image_free(pixels);
  stbi_image_free(delays);

  // A file that cannot be written is refused at the start, a run without a death fails at
  // its end: both say why.
  EXPECT_EQ(Run({"--scene", "Game", "--seed", "5", "--frames", "1500", "--replay-gif",
                 dir_ + "/missing/replay.gif"}),
            2);
  EXPECT_EQ(Count("--replay-gif " + dir_ + "/missing/replay.gif cannot be written: the folder "), 1)
      << err_;
  // 30 frames are too few for the goblins to kill the hero, so the run ends with nothing to write.
  // Exit code 1 marks this late failure, while 2 above marks a path refused at the start.
  EXPECT_EQ(Run({"--scene", "Game", "--frames", "30", "--replay-gif", gif}), 1);
  EXPECT_EQ(Count("[error] The replay was not written to " + gif +
                  ": no death was recorded in this run\n"),
            1)
      << err_;
}

TEST_F(RunFlowBinary, AScriptedPauseAndResumeLogTheirLines) {
  // Each script line gives the frame at which its action happens. The statement ends the stream,
  // so the file is complete before the binary reads it.
  std::ofstream(dir_ + "/input.txt") << "30 click HUD/Safe/Pause\n"
                                        "90 click Screens/PauseScreen/Panel/Resume\n";
  ASSERT_EQ(Run({"--scene", "Game", "--seed", "2", "--frames", "120", "--input",
                 dir_ + "/input.txt", "--summary"}),
            0)
      << err_;
  EXPECT_EQ(Count("[info] Game Paused\n"), 1) << err_;
  EXPECT_EQ(Count("[info] Game Resumed\n"), 1) << err_;
  // The counts alone would also accept a resume logged ahead of the pause.
  EXPECT_LT(err_.find("Game Paused"), err_.find("Game Resumed"));
  EXPECT_EQ(Count("[error]"), 0) << err_;
  // 60 frames stood still: the game is a second behind the clock.
  nlohmann::json s = Summary();
  // The pause lasts from frame 30 to frame 90, and 60 frames at 60 a second are 1.0 s. The
  // tolerance of 0.02 s leaves room for one frame, about 0.017 s.
  EXPECT_NEAR(s["realSeconds"].get<double>() - s["gameSeconds"].get<double>(), 1.0, 0.02);
}

TEST_F(RunFlowBinary, TheSummaryReadsTheBossAsKilledOnlyAfterHeLived) {
  // He arrives in the first frame, with no health until his start has run.
  ASSERT_EQ(
      Run({"--scene", "BossArrives", "--assets", WB_FIXTURE_DIR, "--frames", "3", "--summary"}), 0)
      << err_;
  nlohmann::json s = Summary();
  EXPECT_EQ(s["bossSpawned"], true) << s.dump();
  // A summary that went by zero health alone would count him as killed in his first frame.
  EXPECT_EQ(s["bossKilled"], false) << s.dump();
}

TEST_F(RunFlowBinary, TheBotStartsFromTheMenuOnAFreshInstall) {
  // Without the settings file the intro flag is gone too, so the binary sees a first launch.
  std::filesystem::remove(dir_ + "/settings.json");
  ASSERT_EQ(Run({"--seed", "3", "--bot", "--frames", "300"}), 0) << err_;
  // No scene was named on the command line, so this line shows that the bot found its own way from
  // the menu into the game within 300 frames.
  EXPECT_EQ(Count("[info] Scene Game loaded, fading in\n"), 1) << err_;
  EXPECT_EQ(Count("[error]"), 0) << err_;
}

}  // namespace
