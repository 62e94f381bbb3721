/*
 * Checks what a single call to Fire does: whether it is accepted, which projectiles it launches,
 * and what it costs in ammunition and waiting time. Shots are inspected before another frame runs,
 * so the projectiles are still at their origin. Where a test needs the wait between shots to pass,
 * it steps frames, at 60 to the second.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "combat/projectile.h"
#include "combat_fixture.h"

namespace {

using combat_test::MakeWeapon;
using combat_test::WeaponStats;
using testing_support::FixtureAssets;
using testing_support::LogCapture;
using testing_support::RunFrames;

class WeaponTest : public ::testing::Test {
 protected:
  // Destroyed objects can still be in the world's list, so they are filtered out here.
  std::vector<Whirlboom::Projectile*> Projectiles() {
    std::vector<Whirlboom::Projectile*> out;
    for (const auto& o : world.Objects())
      if (auto* p = o->GetComponent<Whirlboom::Projectile>(); p && !o->IsDestroyed())
        out.push_back(p);
    return out;
  }
  FixtureAssets assets;
  engine::World world;
};

TEST_F(WeaponTest, AShotLaunchesItsFanFromTheOriginAndUsesOneAmmunition) {
  Weapon* w = MakeWeapon(world, nullptr,
                         {.range = 5,
                          .delay = 0.3f,
                          .speed = 10,
                          .spread = 30,
                          .perShot = 6,
                          .pierce = 2,
                          .damage = 3,
                          .ammo = 4});
  RunFrames(world, 1);
  int fired = 0;
  w->onFire.Add([&] { ++fired; });
  EXPECT_TRUE(w->Fire({1, 2}, {0, 1}));
  auto shots = Projectiles();
  ASSERT_EQ(shots.size(), 6u);
  for (auto* p : shots) {
    EXPECT_EQ(p->transform().Position(), engine::Vec3(1, 2, 0));
    EXPECT_EQ(p->damage, 3);
    EXPECT_EQ(p->maxPierceThroughTimes, 2);
    EXPECT_FLOAT_EQ(p->range, 5);
    // Aiming along (0, 1) is 90 degrees. A spread of 30 is the full width of the fan, so a
    // projectile may stray 15 to either side, plus a little for rounding.
    float off = engine::DeltaAngle(90, engine::AngleOf(p->startingDirection));
    EXPECT_LE(std::fabs(off), 15.0f + 1e-3f);
    EXPECT_NEAR(p->transform().Rotation(), engine::AngleOf(p->startingDirection), 1e-3);
  }
  EXPECT_EQ(w->ammoLeft, 3);
  EXPECT_EQ(fired, 1);
}

TEST_F(WeaponTest, WithoutSpreadEveryProjectileFliesAlongTheDirection) {
  Weapon* w = MakeWeapon(world, nullptr, {.spread = 0, .perShot = 3});
  RunFrames(world, 1);
  ASSERT_TRUE(w->Fire({0, 0}, {0.6f, 0.8f}));
  for (auto* p : Projectiles()) EXPECT_EQ(p->startingDirection, engine::Vec2(0.6f, 0.8f));
}

TEST_F(WeaponTest, CooldownAndAmmunitionRefuseShots) {
  LogCapture log;
  Weapon* w = MakeWeapon(world, nullptr, {.delay = 0.3f, .perShot = 1, .ammo = 2});
  RunFrames(world, 1);
  EXPECT_TRUE(w->Fire({0, 0}, {1, 0}));
  EXPECT_FALSE(w->Fire({0, 0}, {1, 0}));  // still waiting: silent and free
  EXPECT_EQ(w->ammoLeft, 1);
  EXPECT_EQ(log.Count("no ammo"), 0);
  RunFrames(world, 18);  // 0.3 s of physics steps drain the wait
  EXPECT_TRUE(w->Fire({0, 0}, {1, 0}));
  RunFrames(world, 18);
  EXPECT_FALSE(w->Fire({0, 0}, {1, 0}));
  // A refusal for lack of ammunition must not start a new wait. If it did, this second call would
  // be refused silently and the message would be counted once.
  EXPECT_FALSE(w->Fire({0, 0}, {1, 0}));
  EXPECT_EQ(log.Count("[info] Can't shoot: no ammo left"), 2);
}

// With nothing launched, the shot still takes one ammunition, raises the event and starts the wait
// of 0.5 s, which refuses the second call.
TEST_F(WeaponTest, AShotOfZeroProjectilesStillCounts) {
  Weapon* w = MakeWeapon(world, nullptr, {.delay = 0.5f, .perShot = 0, .ammo = 3});
  RunFrames(world, 1);
  int fired = 0;
  w->onFire.Add([&] { ++fired; });
  EXPECT_TRUE(w->Fire({0, 0}, {1, 0}));
  EXPECT_TRUE(Projectiles().empty());
  EXPECT_EQ(w->ammoLeft, 2);
  EXPECT_EQ(fired, 1);
  EXPECT_FALSE(w->Fire({0, 0}, {1, 0}));
}

TEST_F(WeaponTest, AccuracyAndRateOfFireTruncateAndSaturate) {
  Weapon* w = MakeWeapon(world, nullptr, {.delay = 0.3f, .spread = 30});
  EXPECT_EQ(w->Accuracy(), 3);
  EXPECT_EQ(w->RateOfFire(), 3);
  w->spreadRangeDegrees = 0;
  w->delayBetweenShotsSeconds = 0;
  // Dividing by a zero spread or delay would give infinity, which has no defined conversion to
  // int, so the largest int is expected instead.
  EXPECT_EQ(w->Accuracy(), std::numeric_limits<int>::max());
  EXPECT_EQ(w->RateOfFire(), std::numeric_limits<int>::max());
}

}  // namespace
