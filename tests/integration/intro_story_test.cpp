// End-to-end runs of the game binary through the first-run intro: the bot plays it, a run left
// half-way picks it up where the stored progress says, and the menu's story reset replays it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

constexpr const char* kFirstLine = "Whoa, that was a long night.";
constexpr const char* kFightLine = "Okay, since I cannot stop from spinning...";
constexpr const char* kLastLine = "Well, I guess I am not alone here. Bring it on!";

class IntroRun : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = testing_support::MakeTempDir(); }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  // The arena played by the bot for that many frames, on this test's data folder.
  int Bot(int frames) {
    return Run({"--headless", "--scene", "Game", "--bot", "--seed", "3", "--frames",
                std::to_string(frames)});
  }
  int Run(std::vector<std::string> args) {
    args.push_back("--data-dir");
    args.push_back(dir_);
    return testing_support::RunGameBinary(args, &out_, &err_);
  }
  // The lines the dialogue box showed, in order.
  std::vector<std::string> Said() const {
    std::vector<std::string> said;
    const std::string tag = "[info] Dialogue: ";
    for (std::size_t at = err_.find(tag); at != std::string::npos; at = err_.find(tag, at + 1)) {
      const std::size_t from = at + tag.size();
      said.push_back(err_.substr(from, err_.find('\n', from) - from));
    }
    return said;
  }
  int Count(const std::string& text) const {
    int n = 0;
    for (std::size_t at = err_.find(text); at != std::string::npos; at = err_.find(text, at + 1))
      ++n;
    return n;
  }
  std::size_t At(const std::string& text) const { return err_.find(text); }
  int Stored(const char* key) const {
    std::ifstream in(dir_ + "/settings.json");
    if (!in) return -1;
    nlohmann::json j = nlohmann::json::parse(in);
    return j.contains(key) ? j[key].get<int>() : -1;
  }
  std::string dir_, out_, err_;
};

TEST_F(IntroRun, TheBotPlaysTheTutorialIntoTheWavesAndTheNextRunSkipsIt) {
  ASSERT_EQ(Bot(9000), 0) << err_;
  EXPECT_EQ(Count("[error]"), 0) << err_;
  const std::vector<std::string> said = Said();
  ASSERT_EQ(said.size(), 21u) << err_;
  EXPECT_EQ(said.front(), kFirstLine);
  EXPECT_EQ(said.back(), kLastLine);
  // The hit, the kill and the medkit reached by recoil come in the story's order.
  EXPECT_LT(At("Dialogue: Huh, what was that sound?"), At("Dialogue: Arghhh!!!"));
  EXPECT_LT(At(std::string("Dialogue: ") + kFightLine), At("Dialogue: You asked for it."));
  EXPECT_LT(At("Dialogue: I just have to shoot"), At("Player picked up PowerUp \"Med Kit\""));
  EXPECT_LT(At("Player picked up PowerUp \"Med Kit\""), At("Dialogue: Oh I feel much better"));
  ASSERT_EQ(Count("[info] INTRO ended\n"), 1) << err_;
  EXPECT_LT(At(std::string("Dialogue: ") + kLastLine), At("[info] INTRO ended"));
  // Then the waves: the first goblin was the first kill.
  ASSERT_NE(At("[info] 4 enemies killed. Switching to new settings - 1\n"), std::string::npos);
  EXPECT_LT(At("[info] INTRO ended"), At("[info] 4 enemies killed. Switching"));
  EXPECT_NE(At("[info] 10 enemies killed. Switching to new settings - 2\n"), std::string::npos);
  EXPECT_EQ(Stored("WB_IntroFinished"), 1);
  EXPECT_EQ(Stored("WB_IntroPart1Played"), 1);

  ASSERT_EQ(Bot(1200), 0) << err_;
  EXPECT_EQ(Count("[info] Player already finished intro. Skipping.\n"), 1) << err_;
  EXPECT_TRUE(Said().empty());
  EXPECT_EQ(Count("[error]"), 0) << err_;
}

TEST_F(IntroRun, ALeftIntroStartsOverBeforeTheFightAndResumesThereAfterIt) {
  // Left while the world spins: nothing stored, the next run walks in again.
  ASSERT_EQ(Bot(1000), 0) << err_;
  ASSERT_FALSE(Said().empty());
  EXPECT_EQ(Count(kFightLine), 0);
  EXPECT_EQ(Stored("WB_IntroPart1Played"), -1);
  // Left after the fight's lines began.
  ASSERT_EQ(Bot(3400), 0) << err_;
  ASSERT_FALSE(Said().empty());
  EXPECT_EQ(Said().front(), kFirstLine);
  EXPECT_EQ(Count(std::string("Dialogue: ") + kFightLine), 1) << err_;
  EXPECT_EQ(Count("INTRO ended"), 0);
  EXPECT_EQ(Stored("WB_IntroPart1Played"), 1);
  EXPECT_EQ(Stored("WB_IntroFinished"), -1);
  // The fight again, from its fixed places, and this time to the end.
  ASSERT_EQ(Bot(5000), 0) << err_;
  EXPECT_EQ(Count("[info] Restarting intro from step 7\n"), 1) << err_;
  ASSERT_FALSE(Said().empty());
  EXPECT_EQ(Said().front(), kFightLine);
  EXPECT_EQ(Count(kFirstLine), 0);
  EXPECT_EQ(Count("[info] INTRO ended\n"), 1) << err_;
  EXPECT_EQ(Stored("WB_IntroFinished"), 1);
  EXPECT_EQ(Count("[error]"), 0) << err_;
}

TEST_F(IntroRun, TheNoviceHurriesThroughTheStoryAndRepeatsItselfForASeed) {
  auto novice = [&] {
    std::filesystem::remove(dir_ + "/settings.json");
    EXPECT_EQ(Run({"--headless", "--scene", "Game", "--bot", "novice", "--seed", "4", "--frames",
                   "3000", "--summary"}),
              0)
        << err_;
    nlohmann::json summary = nlohmann::json::parse(out_.substr(out_.rfind('{')));
    summary.erase("allocationsPerFrame");
    return summary;
  };
  const nlohmann::json first = novice();
  // Past the fight within the frames the expert needs to reach it: the lines are hurried.
  EXPECT_GE(Count(std::string("Dialogue: ") + kFightLine), 1) << err_;
  EXPECT_FALSE(first["tutorialWon"].is_null()) << first.dump();
  EXPECT_GT(first["shots"].get<int>(), 0) << first.dump();
  EXPECT_EQ(Count("[error]"), 0) << err_;
  EXPECT_EQ(novice(), first);
}

TEST_F(IntroRun, TheMenusStoryResetPlaysTheIntroAgain) {
  std::ofstream(dir_ + "/settings.json") << R"({"WB_IntroFinished": 1, "WB_IntroPart1Played": 1})";
  auto fromMenu = [&](const std::string& clicks) {
    std::string input = dir_ + "/input.txt";
    std::ofstream(input) << clicks;
    return Run({"--headless", "--seed", "3", "--frames", "900", "--input", input});
  };
  // The first launch asks for the privacy answer first.
  ASSERT_EQ(fromMenu("5 click ConsentDialog/Panel/Buttons/confirm\n"
                     "40 click MainMenu/Canvas/Main/Play\n"),
            0)
      << err_;
  EXPECT_EQ(Count("[info] Player already finished intro. Skipping.\n"), 1) << err_;
  EXPECT_TRUE(Said().empty());
  ASSERT_EQ(fromMenu("10 click MainMenu/Canvas/Main/Settings\n"
                     "20 click MainMenu/Canvas/Settings/ResetStory\n"
                     "30 click MainMenu/Canvas/Settings/Back\n"
                     "40 click MainMenu/Canvas/Main/Play\n"),
            0)
      << err_;
  EXPECT_EQ(Count("Skipping"), 0) << err_;
  ASSERT_FALSE(Said().empty()) << err_;
  EXPECT_EQ(Said().front(), kFirstLine);
  EXPECT_EQ(Count("[error]"), 0) << err_;
}

}  // namespace
