#include "run/best_scores.h"

#include <gtest/gtest.h>

#include "platform/storage/settings.h"

namespace {

using engine::Settings;
using Whirlboom::BestScores;

class BestScoresTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Settings::SetFolder("");
    Settings::DeleteAll();
  }
  void TearDown() override { Settings::DeleteAll(); }
};

TEST_F(BestScoresTest, AMissingOrDamagedValueReadsAsNoneAndIsBeatenByAnyRun) {
  EXPECT_FALSE(BestScores::BestKills());
  EXPECT_FALSE(BestScores::BestVictorySeconds());
  struct Case {
    int kills, seconds;
  };
  for (Case c : {Case{0, 0}, Case{-5, -1}, Case{2000000, 90 * 24 * 3600}}) {
    Settings::SetInt(BestScores::BestKillsKey, c.kills);
    Settings::SetInt(BestScores::BestVictorySecondsKey, c.seconds);
    EXPECT_FALSE(BestScores::BestKills()) << c.kills;
    EXPECT_FALSE(BestScores::BestVictorySeconds()) << c.seconds;
  }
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
  EXPECT_EQ(Settings::GetInt(BestScores::BestKillsKey), 41);

  EXPECT_TRUE(BestScores::RecordVictorySeconds(230));
  EXPECT_FALSE(BestScores::RecordVictorySeconds(230));
  EXPECT_FALSE(BestScores::RecordVictorySeconds(300));
  EXPECT_TRUE(BestScores::RecordVictorySeconds(199));
  EXPECT_EQ(Settings::GetInt(BestScores::BestVictorySecondsKey), 199);
}

}  // namespace
