// End-to-end runs of the real game binary on the arena's data.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "test_support.h"

namespace {

using testing_support::RunGameBinary;

class ArenaRun : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = testing_support::MakeTempDir(); }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string Input(const std::string& text) {
    std::string path = dir_ + "/input.txt";
    std::ofstream(path) << text;
    return path;
  }
  int Run(std::vector<std::string> args) {
    args.push_back("--data-dir");
    args.push_back(dir_);
    return RunGameBinary(args, &out_, &err_);
  }
  int Count(const std::string& text) const {
    int n = 0;
    for (std::size_t at = err_.find(text); at != std::string::npos; at = err_.find(text, at + 1))
      ++n;
    return n;
  }
  std::string dir_, out_, err_;
};

TEST_F(ArenaRun, AScriptedDrillKillsSwitchesTheWaveAndRunsOutOfShells) {
  int code = Run({"--headless", "--scene", "ArenaDrill", "--assets", WB_FIXTURE_DIR, "--seed", "7",
                  "--frames", "150", "--input",
                  Input("10 press\n11 release\n50 press\n51 release\n90 press\n91 release\n"),
                  "--summary"});
  EXPECT_EQ(code, 0) << err_;
  EXPECT_EQ(Count("[info] Selected Weapon: shotgun\n"), 1) << err_;
  EXPECT_EQ(Count("[info] 1 enemies killed. Switching to new settings - 1\n"), 1) << err_;
  EXPECT_EQ(Count("[info] Can't shoot: no ammo left\n"), 1) << err_;
  EXPECT_EQ(Count("[error]"), 0) << err_;
  // Three releases, the last one on an empty gun.
  EXPECT_EQ(nlohmann::json::parse(out_.substr(out_.rfind('{')))["shots"], 2) << out_;
}

TEST_F(ArenaRun, AScriptedRunOfTheArenaReplaysARecordedSessionExactly) {
  // A bot session recorded as presses, releases and the intro's taps, then played back as a
  // script from the same fresh progress. The seed gives a session in which every checked event
  // happens (the arena's music draws its variation from the same generator).
  std::string script = dir_ + "/session.txt";
  ASSERT_EQ(Run({"--headless", "--scene", "Game", "--seed", "4", "--frames", "15000", "--bot",
                 "--record-input", script, "--summary"}),
            0)
      << err_;
  const std::string botLog = err_, botSummary = out_.substr(out_.rfind('{'));
  std::filesystem::remove(dir_ + "/settings.json");
  ASSERT_EQ(Run({"--headless", "--scene", "Game", "--seed", "4", "--frames", "15000", "--input",
                 script, "--summary"}),
            0)
      << err_;
  EXPECT_EQ(err_, botLog);
  // The same run, whatever fed the pointer; only the input's own heap use may differ.
  auto played = nlohmann::json::parse(out_.substr(out_.rfind('{')));
  auto recorded = nlohmann::json::parse(botSummary);
  played.erase("allocationsPerFrame");
  recorded.erase("allocationsPerFrame");
  EXPECT_EQ(played, recorded);
  EXPECT_EQ(Count("[error]"), 0) << err_.substr(0, 3000);
  EXPECT_EQ(Count("[info] Selected Weapon: shotgun\n"), recorded["runs"].get<int>());
  EXPECT_EQ(Count("[info] 4 enemies killed. Switching to new settings - 1\n"), 1)
      << err_.substr(0, 3000);
  EXPECT_EQ(Count("[info] 10 enemies killed. Switching to new settings - 2\n"), 1);
  // (An empty wand's "Can't shoot" is pinned by the drill above: in a real run a shooter
  // seldom lives long enough to empty it.)
  // Kills drop power-ups, by chance or after a dry spell, and the hero collects some.
  EXPECT_GT(
      Count("[info] Successfull roll: chance ") + Count("[info] Spawning powerup since there was "),
      0);
  EXPECT_GT(Count("[info] Player picked up PowerUp \""), 0);
  auto summary = nlohmann::json::parse(botSummary);
  EXPECT_GE(summary["kills"].get<int>(), 10) << summary.dump();
}

TEST_F(ArenaRun, ALongBotRunKillsGoblinsAndKeepsTheObjectCountBounded) {
  int code = Run(
      {"--headless", "--scene", "Game", "--bot", "--seed", "11", "--frames", "20000", "--summary"});
  ASSERT_EQ(code, 0) << err_;
  EXPECT_EQ(Count("[error]"), 0) << err_.substr(0, 4000);
  auto s = nlohmann::json::parse(out_.substr(out_.rfind('{')));
  EXPECT_GT(s["kills"].get<int>(), 10) << s.dump();
  // Bodies, decals, effects and spent power-ups all remove themselves.
  EXPECT_LT(s["maxLiveObjects"].get<int>(), 700) << s.dump();
  EXPECT_LT(s["liveObjects"].get<int>(), 700) << s.dump();
  // The allocation count of the frames after the warm-up (the benchmarks hold it at 0).
  EXPECT_TRUE(s["allocationsPerFrame"].is_number()) << s.dump();
}

TEST_F(ArenaRun, PlayPastTheWarmUpAllocatesNothing) {
  // Waves of goblins, deaths and bodies, kills and power-ups, alerts and the HUD redrawn,
  // the screen recorder drawing its pictures, the hero's death, the extra life, the game
  // over with its replay and the restart: none of it may take memory from the heap once the
  // scene has warmed up. The player was asked for a rating a moment ago, so the prompt only
  // says why it does not show. The hero has one heart here, so that the deaths come soon.
  const std::string hero = "/templates/characters/Hero.json";
  nlohmann::json heroData =
      nlohmann::json::parse(std::ifstream(std::string(WB_FIXTURE_DIR) + "/../../assets" + hero),
                            nullptr, true, /*ignore_comments=*/true);
  for (auto& c : heroData["components"])
    if (c["type"] == "LivingBeing")
      c["startingHealth"] = c["defaultRevivalHealth"] = c["maxHealth"] = 1;
  std::filesystem::create_directories(dir_ + "/assets/templates/characters");
  std::ofstream(dir_ + "/assets" + hero) << heroData.dump();
  // Whether the bot dies twice in the frames given depends on the waves and on its play, so
  // the seeds are tried in a fixed order until one gives the whole story; every seed tried must
  // allocate nothing all the same.
  nlohmann::json s;
  for (const char* seed : {"11", "13", "17", "3", "5", "7", "9", "19"}) {
    std::filesystem::remove_all(dir_ + "/settings.json");
    const long long minutes = static_cast<long long>(std::time(nullptr)) / 60;
    std::ofstream(dir_ + "/settings.json")
        << R"({"WB_IntroPart1Played": 1, "WB_IntroFinished": 1, "WB_RatingPromptShownAt": )"
        << minutes << "}";
    // The replay is asked for, so that the recorder draws and reads its pictures back.
    ASSERT_EQ(
        Run({"--headless", "--scene", "Game", "--bot", "--seed", seed, "--frames", "8400",
             "--summary", "--assets", dir_ + "/assets", "--replay-gif", dir_ + "/replay.gif"}),
        0)
        << err_;
    s = nlohmann::json::parse(out_.substr(out_.rfind('{')));
    EXPECT_EQ(s["allocationsPerFrame"].get<double>(), 0.0) << "seed " << seed << ": " << s.dump();
    if (s["kills"].get<int>() > 10 && s["deaths"].get<int>() >= 2 && s["runs"].get<int>() >= 2 &&
        s["countedFrames"].get<int>() > 7000)
      break;
  }
  ASSERT_GT(s["kills"].get<int>(), 10) << s.dump();
  ASSERT_GE(s["deaths"].get<int>(), 2) << s.dump();
  ASSERT_GE(s["runs"].get<int>(), 2) << "a restart came after the game over: " << s.dump();
  ASSERT_GT(s["countedFrames"].get<int>(), 7000) << s.dump();
}

TEST_F(ArenaRun, TheFirstRunsTutorialAllocatesNothingPastTheWarmUp) {
  // A fresh data folder: the walk, the dialogue revealing its lines, the tip screen, the first
  // goblin and the med kit, then the first waves.
  ASSERT_EQ(Run({"--headless", "--scene", "Game", "--bot", "--seed", "11", "--frames", "9000",
                 "--summary"}),
            0)
      << err_;
  EXPECT_EQ(Count("INTRO ended"), 1);
  auto s = nlohmann::json::parse(out_.substr(out_.rfind('{')));
  ASSERT_GT(s["kills"].get<int>(), 5) << "the waves began: " << s.dump();
  EXPECT_EQ(s["allocationsPerFrame"].get<double>(), 0.0) << s.dump();
}

}  // namespace
