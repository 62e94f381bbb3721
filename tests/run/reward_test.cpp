/*
 * Checks what a kill earns: slow motion, a place in a kill streak and perhaps a dropped power-up.
 * A killed goblin reports its death to the spawner, through which the reward controller hears of
 * it. Tests about drops set the drop chance to -1 or 2, so that a random roll cannot decide
 * whether something drops.
 */
#include <gtest/gtest.h>

#include "../combat/combat_fixture.h"
#include "combat/enemy_spawner.h"
#include "platform/core/random.h"
#include "platform/data/loader.h"
#include "run/power_ups/power_up_kinds.h"
#include "run/reward_controller.h"

namespace {

using combat_test::BeingStats;
using combat_test::CountNamed;
using combat_test::Hero;
using combat_test::MakeBeing;
using testing_support::FixtureAssets;
using testing_support::LogCapture;
using testing_support::RunFrames;
using Whirlboom::BasePowerUp;
using Whirlboom::EnemySpawner;
using Whirlboom::LivingBeing;
using Whirlboom::RewardController;

class RewardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BasePowerUp::PurgeActivePowerUps();
    auto s = std::make_unique<EnemySpawner>();
    s->enemyTag = "Enemy";
    // Far above the number of kills made in any test here, so no boss gets in the way.
    s->numberOfKillsToSpawnBoss = 1000;
    spawner = static_cast<EnemySpawner*>(world.CreateObject("Spawner")->AddComponent(std::move(s)));
    spawner->SetEnabled(false);  // it only counts kills here
    auto r = std::make_unique<RewardController>();
    r->enemySpawner = engine::Ref<EnemySpawner>(spawner);
    r->player = engine::Ref<PlayerController>(hero.controller);
    r->slowMoPerEnemyKill = 0.25f;
    r->PowerUpPrefabs = {engine::TemplateRef(&engine::Templates::Get("TestMedKit")),
                         engine::TemplateRef(&engine::Templates::Get("TestFastSpin"))};
    rewards =
        static_cast<RewardController*>(world.CreateObject("Rewards")->AddComponent(std::move(r)));
    // Lets the reward controller start before the first kill.
    RunFrames(world, 1);
  }
  void TearDown() override { BasePowerUp::PurgeActivePowerUps(); }
  // A goblin that the spawner counts, killed at once.
  void Kill(engine::Vec2 at = {4, 4}) {
    LivingBeing* lb = MakeBeing(world, "Goblin", {1, 1, 1});
    lb->object().transform.SetPosition({at.x, at.y, 0});
    // The spawner did not make this goblin, so its death is connected by hand; without this line
    // the kill would earn nothing.
    lb->onDeath.Add(spawner, &EnemySpawner::EnemyKilled);
    lb->health = 1;  // made this frame: its start has not run yet
    lb->TakeDamage(1);
  }
  int PowerUps() { return CountNamed(world, "TestMedKit") + CountNamed(world, "TestFastSpin"); }

  FixtureAssets assets;
  engine::World world;
  Hero hero = combat_test::MakeStillHero(world);
  EnemySpawner* spawner = nullptr;
  RewardController* rewards = nullptr;
};

TEST_F(RewardTest, KillsCloseTogetherFormOneStreakAnnouncedWhenItEnds) {
  LogCapture log;
  rewards->powerUpKillDropChance = -1;  // keep drops out of this test
  rewards->killStreakDropChanceModifier = 0;
  std::vector<int> streaks;
  rewards->onKillStreak.Add([&](int n) { streaks.push_back(n); });
  // Kills 30 frames apart extend one streak. At 30 frames after the third it is still open; at 62
  // it has ended and is announced as 3.
  for (int i = 0; i < 3; ++i) {
    Kill();
    RunFrames(world, 30);
  }
  EXPECT_TRUE(streaks.empty());
  RunFrames(world, 32);
  EXPECT_EQ(streaks, std::vector<int>{3});
  EXPECT_TRUE(log.Has("[info] Kill streak 3x!"));
  Kill();  // a lone kill is no streak
  RunFrames(world, 90);
  EXPECT_EQ(streaks.size(), 1u);
}

TEST_F(RewardTest, KillsRefillSlowMotionUpToTheMaximum) {
  hero.controller->AwardWithSlowMo(-1.9f);
  // The store is full at 2, so 2 - 1.9 + 0.25 = 0.35. Ten more kills would add 2.5 and reach 2.85,
  // which makes the cap show.
  Kill();
  EXPECT_NEAR(hero.controller->slowMotionLeft(), 0.35f, 1e-5);
  for (int i = 0; i < 10; ++i) Kill();
  EXPECT_FLOAT_EQ(hero.controller->slowMotionLeft(), 2);
}

// With a chance of -1 a roll cannot succeed, so the drop on the eleventh kill comes from the count
// of kills without one.
TEST_F(RewardTest, TheEleventhKillWithoutADropAlwaysDrops) {
  LogCapture log;
  rewards->powerUpKillDropChance = -1;
  rewards->killStreakDropChanceModifier = 0;
  for (int i = 0; i < 10; ++i) {
    Kill();
    RunFrames(world, 70);  // no streaks
  }
  EXPECT_EQ(PowerUps(), 0);
  Kill({7, 7});
  EXPECT_TRUE(log.Has("[info] Spawning powerup since there was 11 kills since last powerup"));
  ASSERT_EQ(PowerUps(), 1);
  EXPECT_EQ(rewards->killsSinceLastPowerupDrop(), 0);
}

TEST_F(RewardTest, ASuccessfulRollDropsWhereTheEnemyDiedAndResetsTheCount) {
  LogCapture log;
  rewards->powerUpKillDropChance = 2;  // every roll succeeds
  Kill({3, -2});
  EXPECT_TRUE(log.Has("[info] Successfull roll: chance 2, rolled "));
  ASSERT_EQ(PowerUps(), 1);
  for (const auto& o : world.Objects())
    if (o->GetComponent<BasePowerUp>()) {
      EXPECT_EQ(o->transform.Position(), engine::Vec3(3, -2, 0));
    }
  EXPECT_EQ(rewards->killsSinceLastPowerupDrop(), 0);
}

TEST_F(RewardTest, TheSameTemplateIsNotDroppedTwiceInARow) {
  LogCapture log;
  rewards->powerUpKillDropChance = 2;
  // With two templates and no repeats the drops must alternate, so twelve kills give six of each,
  // whichever comes first.
  for (int i = 0; i < 12; ++i) Kill({static_cast<float>(i), 6});
  // Alternating: after any drop, the other template comes next.
  EXPECT_EQ(CountNamed(world, "TestMedKit"), 6);
  EXPECT_EQ(CountNamed(world, "TestFastSpin"), 6);
  rewards->PowerUpPrefabs.pop_back();  // a single template: every drop is it, with the line
  Kill();
  // The twelfth drop may have been either template, so the first kill with a single template may
  // or may not be a repeat. Its log is thrown away; the next two are repeats for certain.
  log.Clear();
  Kill();
  Kill();
  EXPECT_EQ(
      log.Count("Reward System rolled the same powerUp as the previous one. Dropping another one."),
      2);
}

TEST_F(RewardTest, PickUpsOfDroppedPowerUpsAreForwardedOnce) {
  rewards->powerUpKillDropChance = 2;
  rewards->PowerUpPrefabs.erase(rewards->PowerUpPrefabs.begin());  // fast spin only
  std::vector<BasePowerUp*> forwarded;
  rewards->onPowerUpPickedUp.Add([&](BasePowerUp* p) { forwarded.push_back(p); });
  Kill({2, 2});
  RunFrames(world, 1);
  hero.object->transform.SetPosition({2, 2, 0});
  RunFrames(world, 2);
  ASSERT_EQ(forwarded.size(), 1u);
  EXPECT_EQ(forwarded[0]->powerUpName, "Fast Spin");
  // A power-up the controller did not drop is not forwarded.
  engine::Instantiate(engine::Templates::Get("TestMedKit"), engine::Vec3{2, 2, 0});
  // Three frames give the kit time to start and meet the hero, who already stands on that spot, so
  // a forwarded pick-up would have shown by now.
  RunFrames(world, 3);
  EXPECT_EQ(forwarded.size(), 1u);
}

}  // namespace
