/*
 * Fires weapons into small worlds and steps frames to see how a projectile ends: at its last
 * pierce, at a wall, or at the end of its range. The tests read the outcome from the health of the
 * targets and from the number of objects with a given name, since each kind of ending leaves its
 * own effect object. A shot is fired after one opening frame, and the counts are taken once enough
 * frames have passed for the flight to finish.
 */
#include "combat/projectile.h"

#include <gtest/gtest.h>

#include "combat_fixture.h"
#include "platform/data/loader.h"

namespace {

using combat_test::BeingStats;
using combat_test::CountNamed;
using combat_test::MakeBeing;
using combat_test::MakeWall;
using combat_test::MakeWeapon;
using testing_support::FixtureAssets;
using testing_support::RunFrames;
using Whirlboom::LivingBeing;

class ProjectileTest : public ::testing::Test {
 protected:
  // Uses the fixture's own world; a test that needs several arenas calls RowIn with each of them.
  std::vector<LivingBeing*> Row(int n, float firstX) { return RowIn(world, n, firstX); }
  // Goblins standing in a row along +x, each a static collider.
  static std::vector<LivingBeing*> RowIn(engine::World& world, int n, float firstX) {
    std::vector<LivingBeing*> out;
    for (int i = 0; i < n; ++i) {
      LivingBeing* lb = MakeBeing(world, "Goblin", {5, 1, 5});
      lb->hitAnimationPrefab = engine::TemplateRef(&engine::Templates::Get("TestBeingHitFx"));
      lb->object().transform.SetPosition({firstX + 1.5f * i, 0, 0});
      auto c = std::make_unique<engine::CircleCollider2D>();
      // With centres 1.5 apart, a radius of 0.4 leaves a gap of 0.7 between neighbours.
      c->radius = 0.4f;
      lb->object().AddComponent(std::move(c));
      out.push_back(lb);
    }
    return out;
  }
  // Declared before the world so that it is destroyed after it: its destructor clears the
  // templates that the world's objects refer to.
  FixtureAssets assets;
  engine::World world;
};

TEST_F(ProjectileTest, PierceCountsDecideHowManyTargetsAreHit) {
  struct Case {
    int pierce;
    int hit;
  };
  // A pierce count of n allows n + 1 hits, so 2 reaches three of the four goblins and leaves the
  // last untouched.
  for (Case c : {Case{0, 1}, Case{2, 3}}) {
    SCOPED_TRACE(c.pierce);
    engine::World arena;  // a fresh arena per case
    auto row = RowIn(arena, 4, 2);
    Weapon* weapon =
        MakeWeapon(arena, nullptr, {.range = 20, .speed = 15, .pierce = c.pierce, .damage = 2});
    RunFrames(arena, 1);
    ASSERT_TRUE(weapon->Fire({0, 0}, {1, 0}));
    RunFrames(arena, 90);
    int hit = 0;
    for (auto* lb : row) hit += lb->health < 5;
    EXPECT_EQ(hit, c.hit);
    EXPECT_EQ(CountNamed(arena, "TestBeingHitFx"), c.hit);
    EXPECT_EQ(CountNamed(arena, "TestHitFx"), 1);  // the end at the last pierce
    EXPECT_EQ(CountNamed(arena, "TestPellet"), 0);
  }
}

TEST_F(ProjectileTest, AHitOnAnInvincibleTargetStillCountsThePierce) {
  auto row = Row(2, 2);
  row[0]->invincible = true;
  Weapon* weapon = MakeWeapon(world, nullptr, {.range = 20, .speed = 15, .pierce = 0});
  RunFrames(world, 1);
  weapon->Fire({0, 0}, {1, 0});
  RunFrames(world, 60);
  EXPECT_EQ(row[0]->health, 5);
  EXPECT_EQ(row[1]->health, 5);  // stopped at the first target
  EXPECT_EQ(CountNamed(world, "TestBeingHitFx"), 1);
}

TEST_F(ProjectileTest, WallsAndRangeEndProjectilesWithTheirEffects) {
  MakeWall(world, {4, 0}, {1, 10});
  Weapon* weapon = MakeWeapon(world, nullptr, {.range = 30, .delay = 0, .speed = 12});
  RunFrames(world, 1);
  weapon->Fire({0, 0}, {1, 0});
  weapon->Fire({0, 0}, {-1, 0});
  // Changed after two shots are in flight: the left one covers 12 units in 60 frames and must
  // survive, so it kept its 30. The next shot gets 2.
  weapon->range = 2;
  RunFrames(world, 60);
  EXPECT_EQ(CountNamed(world, "TestWallFx"), 1);
  EXPECT_EQ(CountNamed(world, "TestPellet"), 1);  // the one flying left, 30 units of range
  weapon->Fire({0, 0}, {-1, 0});
  RunFrames(world, 30);
  EXPECT_EQ(CountNamed(world, "TestFarFx"), 1);
}

TEST_F(ProjectileTest, SpeedZeroStaysAndRangeZeroEndsAtTheFirstStep) {
  Weapon* weapon = MakeWeapon(world, nullptr, {.range = 1, .speed = 0});
  RunFrames(world, 1);
  weapon->Fire({3, 3}, {1, 0});
  RunFrames(world, 120);
  ASSERT_EQ(CountNamed(world, "TestPellet"), 1);
  weapon->range = 0;
  RunFrames(world, 30);
  weapon->Fire({3, 3}, {1, 0});
  RunFrames(world, 1);  // started before the step, ended at it
  EXPECT_EQ(CountNamed(world, "TestFarFx"), 1);
}

}  // namespace
