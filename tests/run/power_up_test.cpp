/*
 * Checks how power-ups are picked up, take effect, wear off and vanish. A test drops one from a
 * template, moves the hero onto it and then counts frames, sixty to a second, until the effect or
 * the object should be gone. Timed effects list their names in a registry that belongs to the
 * class and not to a world, so it is purged before and after a test.
 */
#include <gtest/gtest.h>

#include "../combat/combat_fixture.h"
#include "platform/data/loader.h"
#include "run/power_ups/power_up_kinds.h"

namespace {

using combat_test::CountNamed;
using combat_test::Hero;
using testing_support::FixtureAssets;
using testing_support::LogCapture;
using testing_support::RunFrames;
using Whirlboom::BasePowerUp;

class PowerUpTest : public ::testing::Test {
 protected:
  void SetUp() override { BasePowerUp::PurgeActivePowerUps(); }
  void TearDown() override { BasePowerUp::PurgeActivePowerUps(); }
  // A power-up lying away from the hero; Touch() moves the hero onto it.
  BasePowerUp* Drop(const char* name, engine::Vec2 at = {5, 5}) {
    engine::Object* o =
        engine::Instantiate(engine::Templates::Get(name), engine::Vec3{at.x, at.y, 0});
    return o->GetComponent<BasePowerUp>();
  }
  // The two frames that notice the contact are part of the power-up's running time, so frame
  // counts after a Touch() start from 2.
  void Touch(BasePowerUp* p) {
    hero.object->transform.SetPosition(p->transform().Position());
    RunFrames(world, 2);
  }
  std::string Registry() { return BasePowerUp::ListActivePowerUps(); }

  FixtureAssets assets;
  engine::World world;
  Hero hero = combat_test::MakeStillHero(world, {1, 1, 2});
};

TEST_F(PowerUpTest, AOneTimePowerUpAppliesOnceAndNeverEntersTheRegistry) {
  LogCapture log;
  BasePowerUp* kit = Drop("TestMedKit");
  RunFrames(world, 1);
  int picked = 0, worn = 0;
  kit->onPowerUpPickedUp.Add([&](BasePowerUp*) { ++picked; });
  kit->onPowerUpWornOff.Add([&](BasePowerUp*) { ++worn; });
  Touch(kit);
  EXPECT_EQ(hero.being->health, 2);
  EXPECT_EQ(picked, 1);
  EXPECT_TRUE(log.Has("[info] Player picked up PowerUp \"Med Kit\". Current active powerups: "));
  EXPECT_EQ(Registry(), "");
  // 2 + 178 frames are three seconds, when the used kit must still exist; three more take it past
  // the limit.
  RunFrames(world, 178);
  EXPECT_EQ(CountNamed(world, "TestMedKit"), 1);
  RunFrames(world, 3);  // gone 3 s after the pick-up
  EXPECT_EQ(CountNamed(world, "TestMedKit"), 0);
  EXPECT_EQ(worn, 0);
}

TEST_F(PowerUpTest, ATimedEffectIsRegisteredAndWearsOff) {
  LogCapture log;
  BasePowerUp* spin = Drop("TestFastSpin");
  RunFrames(world, 1);
  int worn = 0;
  spin->onPowerUpWornOff.Add([&](BasePowerUp*) { ++worn; });
  Touch(spin);
  EXPECT_FLOAT_EQ(hero.controller->angularSpeed, 300);
  EXPECT_EQ(Registry(), "Fast Spin");
  EXPECT_TRUE(log.Has("[info] Player picked up Fast Spin"));
  EXPECT_TRUE(
      log.Has("[info] Player picked up PowerUp \"Fast Spin\". Current active powerups: Fast Spin"));
  // 2 + 300 frames go just past the five-second effect. The log line prints the list after the
  // name has been removed, hence empty.
  RunFrames(world, 300);
  EXPECT_FLOAT_EQ(hero.controller->angularSpeed, 150);
  EXPECT_EQ(Registry(), "");
  EXPECT_EQ(worn, 1);
  EXPECT_TRUE(log.Has("[info] PowerUp \"Fast Spin\" worn off. Current active powerups: "));
  EXPECT_EQ(CountNamed(world, "TestFastSpin"), 0);
}

// The name decides: a second Fast Spin is used up without applying its effect and gives the first
// one a fresh five seconds.
TEST_F(PowerUpTest, ASecondPickUpOfAnActiveNameRestartsTheFirstsTimer) {
  LogCapture log;
  BasePowerUp* first = Drop("TestFastSpin", {5, 5});
  BasePowerUp* second = Drop("TestFastSpin", {-5, 5});
  RunFrames(world, 1);
  Touch(first);
  RunFrames(world, 178);  // 3 s into the 5 s effect
  int secondPicked = 0;
  second->onPowerUpPickedUp.Add([&](BasePowerUp*) { ++secondPicked; });
  hero.controller->angularSpeed = 222;  // a second OnPickUp would remember this value
  Touch(second);
  EXPECT_EQ(secondPicked, 1);
  EXPECT_FLOAT_EQ(hero.controller->angularSpeed, 222);
  EXPECT_TRUE(
      log.Has("[info] Player picked up already active PowerUp \"Fast Spin\". Resetting wear off "
              "timeout. Current active powerups: Fast Spin"));
  // 181 more frames make 363 since the first pick-up, past its own end at 300, but 183 since the
  // second, so the effect holds until the last 120 bring that to 303.
  RunFrames(world, 181);
  EXPECT_EQ(CountNamed(world, "TestFastSpin"), 1);  // the second went 3 s after its pick-up
  EXPECT_EQ(Registry(), "Fast Spin");  // 5 s after the second pick-up, not after the first
  RunFrames(world, 120);
  EXPECT_EQ(Registry(), "");
  // 150 and not 222: the value put back is the one the first pick-up found.
  EXPECT_FLOAT_EQ(hero.controller->angularSpeed, 150);
}

// Heavy finds 300 and puts 300 back; spin finds 150 and puts 150 back. The values unwind in this
// order because heavy, picked up last, also ends first.
TEST_F(PowerUpTest, TwoPowerUpsOnOnePropertyRestoreWhatEachFound) {
  BasePowerUp* spin = Drop("TestFastSpin", {5, 5});       // 5 s, 300
  BasePowerUp* heavy = Drop("TestHeavyRecoil", {-5, 5});  // 2 s, 50
  RunFrames(world, 1);
  Touch(spin);
  Touch(heavy);
  EXPECT_EQ(Registry(), "Fast Spin, Heavy Recoil");
  EXPECT_FLOAT_EQ(hero.controller->angularSpeed, 50);
  RunFrames(world, 130);  // heavy wears off first, restoring the 300 it found
  EXPECT_FLOAT_EQ(hero.controller->angularSpeed, 300);
  EXPECT_FLOAT_EQ(hero.controller->recoilForce, 60);
  RunFrames(world, 200);
  EXPECT_FLOAT_EQ(hero.controller->angularSpeed, 150);
}

TEST_F(PowerUpTest, AnUntouchedPowerUpBlinksAwayAndOneThatNeverDisappearsStays) {
  BasePowerUp* kit = Drop("TestMedKit");
  BasePowerUp* forever = Drop("TestMedKit", {-5, 5});
  // Set before any frame runs, so the flag is in place before the three seconds of lying start to
  // count.
  forever->doesNotDisappear = true;
  RunFrames(world, 180);
  EXPECT_EQ(CountNamed(world, "TestMedKit"), 2);
  RunFrames(world, 122);  // 3 s lying, then 2 s of blinking
  EXPECT_EQ(CountNamed(world, "TestMedKit"), 1);
  EXPECT_TRUE(forever->object().ActiveSelf());
  (void)kit;
}

TEST_F(PowerUpTest, APickUpWhileBlinkingKeepsTheTimedEffectAndItsWearOff) {
  BasePowerUp* spin = Drop("TestFastSpin");
  // This is 20 frames into the blinking, with removal due at frame 300. The pick-up has to cancel
  // that, or the object would go about 100 frames after the touch.
  RunFrames(world, 200);  // blinking: its removal is pending
  Touch(spin);
  EXPECT_EQ(Registry(), "Fast Spin");
  RunFrames(world, 150);  // past the blinking's 2 s: still there, still in force
  EXPECT_FLOAT_EQ(hero.controller->angularSpeed, 300);
  RunFrames(world, 160);
  EXPECT_EQ(Registry(), "");
  EXPECT_FLOAT_EQ(hero.controller->angularSpeed, 150);
  EXPECT_EQ(CountNamed(world, "TestFastSpin"), 0);
}

// Purging empties the list and nothing more: the timer and the remembered speed are not kept
// there, so the effect still ends after five seconds and restores 150.
TEST_F(PowerUpTest, APurgeLeavesTheEffectInForceAndItsWearOffStillRuns) {
  BasePowerUp* spin = Drop("TestFastSpin");
  RunFrames(world, 1);
  int worn = 0;
  spin->onPowerUpWornOff.Add([&](BasePowerUp*) { ++worn; });
  Touch(spin);
  BasePowerUp::PurgeActivePowerUps();
  EXPECT_EQ(Registry(), "");
  EXPECT_FLOAT_EQ(hero.controller->angularSpeed, 300);
  RunFrames(world, 300);
  EXPECT_EQ(worn, 1);
  EXPECT_FLOAT_EQ(hero.controller->angularSpeed, 150);
}

TEST_F(PowerUpTest, WeaponAndExplosionKindsApplyTheirEffects) {
  BasePowerUp* big = Drop("TestBigShot");
  RunFrames(world, 1);
  Touch(big);
  EXPECT_EQ(hero.weapon->projectilesPerShot, 9);
  EXPECT_FLOAT_EQ(hero.weapon->range, 12);
  RunFrames(world, 240);
  EXPECT_EQ(hero.weapon->projectilesPerShot, 1);
  EXPECT_FLOAT_EQ(hero.weapon->range, 5);

  BasePowerUp* bomb = Drop("TestBombPowerUp");
  RunFrames(world, 1);
  Touch(bomb);
  EXPECT_EQ(CountNamed(world, "TestExplosion"), 1);
}

// Each case breaks one rule and meets the other: no trigger with 5 seconds, then a trigger with 0
// seconds.
TEST_F(PowerUpTest, BadConfigurationsAreReportedAtWake) {
  struct Case {
    bool trigger;
    float active;
    const char* message;
  };
  for (Case c : {Case{false, 5, "Power up colliders must always be set up as triggers(Odd)"},
                 Case{true, 0, "secondsActive must be more than zero (Odd)"}}) {
    LogCapture log;
    engine::ObjectTree tree;
    auto o = std::make_unique<engine::Object>("Odd");
    auto collider = std::make_unique<engine::CircleCollider2D>();
    collider->isTrigger = c.trigger;
    o->AddComponent(std::move(collider));
    auto kit = std::make_unique<Whirlboom::PowerUps::MedKitBasePowerUp>();
    // The seconds are checked for a one-time power-up too.
    kit->oneTimeImmediateEffect = true;
    kit->secondsActive = c.active;
    o->AddComponent(std::move(kit));
    tree.objects.push_back(std::move(o));
    // Adopting the tree wakes its objects, so the errors are expected without running a frame.
    world.Adopt(std::move(tree));
    EXPECT_TRUE(log.Has(std::string("[error] ") + c.message)) << log.Joined();
  }
}

}  // namespace
