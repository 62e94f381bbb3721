/*
 * Takes one being at a time through hits, healing, death and revival. Listeners on its events
 * record what they see at that moment, which fixes the order of health changes, events, decals and
 * activation. Other tests write health directly to reach a state without raising events, or run
 * frames to let a period of invincibility pass.
 */
#include "combat/living_being.h"

#include <gtest/gtest.h>

#include "combat_fixture.h"
#include "platform/data/loader.h"

namespace {

using combat_test::BeingStats;
using combat_test::MakeBeing;
using testing_support::FixtureAssets;
using testing_support::LogCapture;
using testing_support::RunFrames;
using Whirlboom::LivingBeing;

class LivingBeingTest : public ::testing::Test {
 protected:
  FixtureAssets assets;
  engine::World world;
};

TEST_F(LivingBeingTest, ALethalHitRaisesDamageThenDeathThenLeavesBloodAndDeactivates) {
  LivingBeing* lb = MakeBeing(world, "Goblin", {1, 1, 1});
  lb->bloodDecalPrefab = engine::TemplateRef(&engine::Templates::Get("TestDecal"));
  // Gives the being a frame to start up before it is hit.
  RunFrames(world, 1);
  std::vector<std::string> order;
  lb->onDamageTaken.Add(
      [&](LivingBeing* b) { order.push_back("damage " + std::to_string(b->health)); });
  lb->onDeath.Add([&](LivingBeing* b) {
    // The listener looks at the object during the death event, so the record shows that blood and
    // deactivation come only after listeners have run.
    order.push_back(std::string("death, active ") + (b->object().ActiveSelf() ? "yes" : "no") +
                    ", decals " + std::to_string(combat_test::CountNamed(world, "TestDecal")));
  });
  lb->TakeDamage(3);
  // Health goes from 1 to 1 - 3 = -2 before the damage event is raised, so listeners already see
  // the new value.
  EXPECT_EQ(order, (std::vector<std::string>{"damage -2", "death, active yes, decals 0"}));
  EXPECT_FALSE(lb->object().ActiveSelf());
  EXPECT_EQ(combat_test::CountNamed(world, "TestDecal"), 1);
  EXPECT_EQ(lb->health, -2);  // never clamped
}

TEST_F(LivingBeingTest, InvincibleOrDeadBeingsIgnoreHits) {
  LivingBeing* lb = MakeBeing(world, "Goblin", {2, 1, 2});
  lb->bloodDecalPrefab = engine::TemplateRef(&engine::Templates::Get("TestDecal"));
  RunFrames(world, 1);
  int raised = 0;
  lb->onDamageTaken.Add([&](LivingBeing*) { ++raised; });
  lb->onDeath.Add([&](LivingBeing*) { ++raised; });
  // The two guards are tried separately: first invincible with health to lose, then vulnerable
  // with none. Setting health to 0 by hand raises no event, so the counter stays at 0 throughout.
  lb->invincible = true;
  lb->TakeDamage(5);
  EXPECT_EQ(lb->health, 2);
  lb->invincible = false;
  lb->health = 0;
  lb->TakeDamage(1);
  EXPECT_EQ(lb->health, 0);
  EXPECT_EQ(raised, 0);
  EXPECT_EQ(combat_test::CountNamed(world, "TestDecal"), 0);
}

TEST_F(LivingBeingTest, AListenerThatHealsPreventsTheDeath) {
  LivingBeing* lb = MakeBeing(world, "Hero", {1, 1, 1});
  RunFrames(world, 1);
  bool died = false;
  // The hit brings health to 0 and this listener sets it back to 1. Death must therefore be
  // decided after the damage listeners, from the health they leave behind.
  lb->onDamageTaken.Add([](LivingBeing* b) { b->health = 1; });
  lb->onDeath.Add([&](LivingBeing*) { died = true; });
  lb->TakeDamage(1);
  EXPECT_FALSE(died);
  EXPECT_TRUE(lb->IsAlive());
}

TEST_F(LivingBeingTest, TheHurtWindowRunsFromTheLatestAcceptedHit) {
  LivingBeing* lb = MakeBeing(world, "Hero", {3, 1, 3, 0.5f});
  RunFrames(world, 1);
  lb->TakeDamage(1);
  EXPECT_TRUE(lb->invincible);
  RunFrames(world, 15);
  lb->TakeDamage(1);  // inside the window: nothing
  EXPECT_EQ(lb->health, 2);
  // 31 frames after the first hit, just past the 30 of the 0.5 s window. Had the ignored hit at
  // frame 15 restarted it, the window would run to frame 45 and the next check would fail.
  RunFrames(world, 16);
  EXPECT_FALSE(lb->invincible);
  lb->TakeDamage(1);
  EXPECT_EQ(lb->health, 1);
  // A longer window set by others is replaced by the newer, shorter one.
  lb->MakeInvincibleForSeconds(5);
  lb->MakeInvincibleForSeconds(0.1f);
  // 0.1 s is 6 frames, so 7 are enough. The 5 s window would still have some 290 frames to run.
  RunFrames(world, 7);
  EXPECT_FALSE(lb->invincible);
}

TEST_F(LivingBeingTest, HealingAndRevivalAreCappedAtMaxHealth) {
  struct Case {
    int health;
    unsigned heal;
    int expected;
  };
  LivingBeing* lb = MakeBeing(world, "Hero", {1, 1, 3});
  RunFrames(world, 1);
  // The dead, at 0 or below, are not healed. The last case adds the largest 32-bit unsigned value
  // to 1, a sum that would wrap to 0 in 32 bits, and must still end at the maximum of 3.
  for (Case c :
       {Case{1, 1, 2}, Case{2, 5, 3}, Case{0, 5, 0}, Case{-1, 1, -1}, Case{1, 4294967295u, 3}}) {
    lb->health = c.health;
    lb->Heal(c.heal);
    EXPECT_EQ(lb->health, c.expected) << c.health << " + " << c.heal;
  }
  lb->health = 2;
  // A revival that went ahead would set health to 1, so an unchanged 2 shows that it was ignored.
  lb->Revive(1);
  EXPECT_EQ(lb->health, 2);  // the living are not revived
  lb->health = 0;
  lb->Revive(10);
  EXPECT_EQ(lb->health, 3);
}

TEST_F(LivingBeingTest, RevivalIsAnnouncedBeforeTheObjectIsActivatedAgain) {
  LivingBeing* lb = MakeBeing(world, "Hero", {1, 2, 3});
  lb->invincibleAfterRevivedTime = 1;
  lb->revivalAnimationPrefab = engine::TemplateRef(&engine::Templates::Get("TestReviveFx"));
  RunFrames(world, 1);
  lb->TakeDamage(1);
  ASSERT_FALSE(lb->object().ActiveSelf());
  // Starts as true so that the later false can come only from the listener having run while the
  // object was inactive.
  bool activeWhenRaised = true;
  lb->onRevived.Add([&](LivingBeing* b) { activeWhenRaised = b->object().ActiveSelf(); });
  lb->Revive();
  EXPECT_FALSE(activeWhenRaised);
  EXPECT_TRUE(lb->object().ActiveSelf());
  // Revive() without an argument uses defaultRevivalHealth, 2 here, not the starting health of 1.
  EXPECT_EQ(lb->health, 2);
  EXPECT_TRUE(lb->invincible);
  EXPECT_EQ(combat_test::CountNamed(world, "TestReviveFx"), 1);
}

TEST_F(LivingBeingTest, BadHealthValuesAreReportedAndLeaveTheBeingDead) {
  struct Case {
    BeingStats stats;
    const char* message;
  };
  // Each case breaks a single rule, so exactly one error is expected. In the second, the starting
  // health of 2 is fine in itself, yet the being must still end up dead.
  for (Case c : {Case{{0, 1, 1}, "Starting health must be greater than zero"},
                 Case{{2, 0, 2}, "Default revival health must be greater than zero"},
                 Case{{3, 1, 2}, "Max Health cannot be less than Starting health"}}) {
    // A new capture for each case keeps the error count from carrying over from the one before.
    LogCapture log;
    LivingBeing* lb = MakeBeing(world, "Broken", c.stats);
    RunFrames(world, 1);
    EXPECT_TRUE(log.Has(std::string("[error] ") + c.message)) << log.Joined();
    EXPECT_EQ(log.Errors(), 1);
    EXPECT_FALSE(lb->IsAlive());
  }
}

}  // namespace
