/*
 * Drives the hero with a scripted pointer: holding slows time, releasing fires. A run of frames
 * carries each script past its presses and releases, and the tests then read the shots spent, the
 * time scale and the slow-motion budget left. The budget drains on scaled time, while the script
 * counts frames. Several tests change the controller or weapon first, to bring one limit into play
 * before the others.
 */
#include <gtest/gtest.h>

#include "combat_fixture.h"
#include "platform/core/time.h"

namespace {

using combat_test::Hero;
using combat_test::MakeHero;
using combat_test::Script;
using engine::Time;
using testing_support::FixtureAssets;
using testing_support::LogCapture;
using testing_support::RunFrames;

class PlayerControllerTest : public ::testing::Test {
 protected:
  // Counts shots by the ammunition spent, so the 100 must match the ammo given to MakeHero below.
  int Shots() { return 100 - hero.weapon->ammoLeft; }
  FixtureAssets assets;
  engine::World world;
  Hero hero = MakeHero(world, {.delay = 0.1f, .ammo = 100});
};

TEST_F(PlayerControllerTest, TheHeroSpinsAndAShortTapFiresWithoutSlowMotion) {
  Script(world, {{5, true}, {20, false}});  // 15 frames = 0.25 s held
  bool slowed = false;
  for (int i = 0; i < 30; ++i) {
    RunFrames(world, 1);
    // Collected after every frame, so slow motion that came and went during the tap would still be
    // noticed.
    slowed |= hero.controller->isInSlowMotion();
  }
  EXPECT_FALSE(slowed);
  EXPECT_EQ(Shots(), 1);
  EXPECT_NEAR(hero.body->AngularVelocity(), 150, 1e-3);
  EXPECT_NE(hero.object->transform.Rotation(), 0);
}

TEST_F(PlayerControllerTest, HoldingSlowsTimeAfterTheDelayAndReleasingFiresAndRestoresIt) {
  Script(world, {{2, true}, {60, false}});
  RunFrames(world, 1);
  RunFrames(world, 17);  // just under 0.3 s held
  EXPECT_FALSE(hero.controller->isInSlowMotion());
  // The 0.3 s delay is 18 frames. With the press at frame 2, frame 21 lies just beyond it.
  RunFrames(world, 3);
  EXPECT_TRUE(hero.controller->isInSlowMotion());
  EXPECT_FLOAT_EQ(Time::TimeScale(), 0.2f);
  float before = hero.controller->slowMotionLeft();
  RunFrames(world, 10);  // drains on scaled time: 10 frames of 1/60 s at 0.2
  EXPECT_NEAR(before - hero.controller->slowMotionLeft(), 10 * 0.2f / 60, 1e-4);
  // Runs to frame 71, past the release at 60, which both fires the shot and restores the time
  // scale.
  RunFrames(world, 40);
  EXPECT_FLOAT_EQ(Time::TimeScale(), 1);
  EXPECT_FALSE(hero.controller->isInSlowMotion());
  EXPECT_EQ(Shots(), 1);
}

TEST_F(PlayerControllerTest, ABudgetThatRunsOutRestoresTimeAndAnAwardResumesAtOnce) {
  hero.controller->maxSlowMotionTime = 0.1f;
  // Lowering the maximum does not by itself shrink what is left, so an award of nothing is used to
  // apply the new cap.
  hero.controller->AwardWithSlowMo(0);  // the award caps the budget at the new maximum
  Script(world, {{1, true}});
  RunFrames(world, 1);
  EXPECT_TRUE(hero.controller->isInSlowMotion());  // held in the first frame: no delay
  // At a time scale of 0.2, a budget of 0.1 s lasts 0.1 / 0.2 = 0.5 real seconds. The pointer is
  // never released, which is why the award below can resume slow motion on the next frame.
  RunFrames(world, 40);                            // 0.1 s of scaled time = 30 frames
  EXPECT_FALSE(hero.controller->isInSlowMotion());
  EXPECT_EQ(hero.controller->slowMotionLeft(), 0.0f);
  EXPECT_FLOAT_EQ(Time::TimeScale(), 1);
  hero.controller->AwardWithSlowMo(0.05f);
  RunFrames(world, 1);
  EXPECT_TRUE(hero.controller->isInSlowMotion());
}

TEST_F(PlayerControllerTest, HoldingWithAnEmptyBudgetNeverSlowsButReleaseFires) {
  // Takes away far more than the budget of 2, leaving nothing to spend.
  hero.controller->AwardWithSlowMo(-10);
  Script(world, {{1, true}, {120, false}});
  RunFrames(world, 121);
  EXPECT_EQ(Time::TimeScale(), 1);
  EXPECT_EQ(Shots(), 1);
}

TEST_F(PlayerControllerTest, ReleasesInsideTheReloadFireNothingAndRefusedShotsRestartIt) {
  // The weapon's 0.7 s is 42 frames, the controller's 0.5 s reload 30. At frame 50, 40 frames
  // after the first shot, the reload is over but the weapon is not ready. By 70 the weapon is
  // ready, but the reload restarted at 50 blocks the shot.
  hero.weapon->delayBetweenShotsSeconds = 0.7f;
  // Taps at frames 10, 20 (inside 0.5 s reload), 50 (reload over, weapon still cooling down:
  // refused, reload restarts), 70 (inside that new reload), 90 (fires).
  Script(world, {{9, true},
                 {10, false},
                 {19, true},
                 {20, false},
                 {49, true},
                 {50, false},
                 {69, true},
                 {70, false},
                 {89, true},
                 {90, false}});
  // The runs stop right after the taps at 20, 50, 70 and 90, so each check covers the latest
  // release.
  RunFrames(world, 20);
  EXPECT_EQ(Shots(), 1);
  RunFrames(world, 30);
  EXPECT_EQ(Shots(), 1);
  RunFrames(world, 20);
  EXPECT_EQ(Shots(), 1);
  RunFrames(world, 20);
  EXPECT_EQ(Shots(), 2);
}

TEST_F(PlayerControllerTest, TheRecoilPushesTheHeroBackwardsFromHisFacing) {
  // Without spin the hero keeps the facing set below, so the recoil has one known direction, -y.
  hero.controller->angularSpeed = 0;
  hero.object->transform.SetRotation(90);  // facing +y
  int fired = 0;
  hero.controller->onFired.Add([&] { ++fired; });
  Script(world, {{2, true}, {3, false}});
  RunFrames(world, 10);
  EXPECT_EQ(fired, 1);
  EXPECT_LT(hero.body->Velocity().y, -0.5f);
  EXPECT_NEAR(hero.body->Velocity().x, 0, 1e-3);
}

TEST_F(PlayerControllerTest, DeathInSlowMotionLogsOnceAndStopsTheBody) {
  LogCapture log;
  Script(world, {{1, true}});
  RunFrames(world, 3);
  ASSERT_TRUE(hero.controller->isInSlowMotion());
  // The object has to stay active after death, so that the controller can go on running and the
  // five frames can show that the message is not repeated.
  hero.being->setInactiveOnDeath = false;
  hero.being->TakeDamage(5);
  RunFrames(world, 5);
  EXPECT_EQ(log.Count("[info] Player is dead, exiting SlowMotion"), 1);
  EXPECT_FLOAT_EQ(Time::TimeScale(), 1);
  EXPECT_FALSE(hero.body->Simulated());
  hero.being->Revive();
  // The body is simulated again after a frame has run, not checked straight after Revive().
  RunFrames(world, 1);
  EXPECT_TRUE(hero.body->Simulated());
}

TEST_F(PlayerControllerTest, EnablingOrDisablingSetsTimeBack) {
  // No frame runs in this test, so SetEnabled itself must reset the time scale, both from a full
  // stop and from slow motion.
  Time::SetTimeScale(0);
  hero.controller->SetEnabled(false);
  EXPECT_FLOAT_EQ(Time::TimeScale(), 1);
  Time::SetTimeScale(0.2f);
  hero.controller->SetEnabled(true);
  EXPECT_FLOAT_EQ(Time::TimeScale(), 1);
  // Spends a little first, so that the next award has room to add and then meets the cap.
  hero.controller->AwardWithSlowMo(-0.1f);
  hero.controller->AwardWithSlowMo(1);
  EXPECT_FLOAT_EQ(hero.controller->slowMotionLeft(), 2);  // 1.9 + 1 is capped at 2
}

}  // namespace
