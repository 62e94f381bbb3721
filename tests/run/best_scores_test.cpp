/*
 * Checks the stored best results and the end-screen board that shows them. BestScores keeps kills,
 * where more is better, and victory seconds, where fewer is better; its record calls return
 * whether the run set a new best. The last case wires a BestScoreBoard to a spawner's kill count
 * and steps a world frame by frame to see label, marker and store change together.
 */
#include "run/best_scores.h"

#include <gtest/gtest.h>

#include "../test_support.h"
#include "combat/enemy_spawner.h"
#include "combat/living_being.h"
#include "platform/core/world.h"
#include "platform/storage/settings.h"
#include "platform/ui/ui.h"

namespace {

using engine::Settings;
using Whirlboom::BestScoreBoard;
using Whirlboom::BestScores;
using Whirlboom::EnemySpawner;

class BestScoresTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Settings::SetFolder("");
    Settings::DeleteAll();
  }
  // Leaves no scores behind for other tests in the same process.
  void TearDown() override { Settings::DeleteAll(); }
};

TEST_F(BestScoresTest, AMissingOrDamagedValueReadsAsNoneAndIsBeatenByAnyRun) {
  EXPECT_FALSE(BestScores::BestKills());
  EXPECT_FALSE(BestScores::BestVictorySeconds());
  struct Case {
    int kills, seconds;
  };
  // Zero, negative and implausibly large values, the last being 2,000,000 kills and 90 days in
  // seconds. Each reads as no best at all.
  for (Case c : {Case{0, 0}, Case{-5, -1}, Case{2000000, 90 * 24 * 3600}}) {
    Settings::SetInt(BestScores::BestKillsKey, c.kills);
    Settings::SetInt(BestScores::BestVictorySecondsKey, c.seconds);
    EXPECT_FALSE(BestScores::BestKills()) << c.kills;
    EXPECT_FALSE(BestScores::BestVictorySeconds()) << c.seconds;
  }
  // The store still holds 2,000,000 from the last round. One kill can only win because that value
  // counts as none, not as a best to beat.
  EXPECT_TRUE(BestScores::RecordKills(1));
  EXPECT_TRUE(BestScores::RecordVictorySeconds(400));
  EXPECT_EQ(BestScores::BestKills(), 1);
  EXPECT_EQ(BestScores::BestVictorySeconds(), 400);
}

TEST_F(BestScoresTest, OnlyMoreKillsOrAFasterVictoryReplaceTheBest) {
  EXPECT_FALSE(BestScores::RecordKills(0)) << "a run without a kill sets no best";
  EXPECT_FALSE(BestScores::BestKills());
  EXPECT_TRUE(BestScores::RecordKills(40));
  EXPECT_FALSE(BestScores::RecordKills(40)) << "a tie is not a new best";
  EXPECT_FALSE(BestScores::RecordKills(12));
  EXPECT_TRUE(BestScores::RecordKills(41));
  // Read from the raw key to show that the refused 40 and 12 did not overwrite anything.
  EXPECT_EQ(Settings::GetInt(BestScores::BestKillsKey), 41);

  EXPECT_TRUE(BestScores::RecordVictorySeconds(230));
  EXPECT_FALSE(BestScores::RecordVictorySeconds(230));
  EXPECT_FALSE(BestScores::RecordVictorySeconds(300));
  // Lower wins here: 230 again is a tie, 300 is slower, 199 is faster.
  EXPECT_TRUE(BestScores::RecordVictorySeconds(199));
  EXPECT_EQ(Settings::GetInt(BestScores::BestVictorySecondsKey), 199);
}

TEST_F(BestScoresTest, AnEndScreensBoardRecordsTheRunAndKillsThatComeWhileItShows) {
  Settings::SetInt(BestScores::BestKillsKey, 3);
  engine::World world;
  EnemySpawner* spawner = world.CreateObject("Spawner")->AddComponent<EnemySpawner>();
  spawner->SetEnabled(false);  // it only counts kills here
  // Brings the run level with the stored best of 3.
  for (int i = 0; i < 3; ++i) spawner->EnemyKilled(nullptr);
  engine::Object* screen = world.CreateObject("GameOverScreen");
  // Inactive while the board is being wired, so it is first shown with its references already set.
  screen->SetActive(false);
  engine::Text* best = world.CreateObject("Best", &screen->transform)->AddComponent<engine::Text>();
  engine::Object* newBest = world.CreateObject("NewBest", &screen->transform);
  auto* board = screen->AddComponent<BestScoreBoard>();
  board->enemySpawner = engine::Ref<EnemySpawner>(spawner);
  board->bestKillsText = engine::Ref<engine::Text>(best);
  board->newBest = engine::Ref<engine::Object>(newBest);
  testing_support::RunFrames(world, 1);

  screen->SetActive(true);  // 3 kills only tie the best
  testing_support::RunFrames(world, 1);
  EXPECT_EQ(best->GetText(), "BEST: 3");
  // A tie shows the best but not the marker, in line with RecordKills.
  EXPECT_FALSE(newBest->ActiveSelf());

  spawner->EnemyKilled(nullptr);  // a pellet still in flight after the hero fell
  // The board has to pick up the new count while already on show; reading it only on activation
  // would leave the label at 3.
  testing_support::RunFrames(world, 1);
  EXPECT_EQ(best->GetText(), "BEST: 4");
  EXPECT_TRUE(newBest->ActiveSelf());
  // The late kill must reach the store as well as the label.
  EXPECT_EQ(BestScores::BestKills(), 4);
}

}  // namespace
