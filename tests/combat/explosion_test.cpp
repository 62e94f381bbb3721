/*
 * Sets off explosions among simple targets and shakes a camera, stepping the world frame by frame.
 * An explosion is configured through the fixture and starts by itself unless told not to. Its
 * circle then grows over the following frames, so damage and knockback are checked after enough
 * frames have passed. The last test deals with CameraShake alone.
 */
#include "combat/explosion.h"

#include <gtest/gtest.h>

#include "combat/camera_shake.h"
#include "combat_fixture.h"

namespace {

using combat_test::AddBody;
using combat_test::BeingStats;
using combat_test::MakeBeing;
using testing_support::FixtureAssets;
using testing_support::RunFrames;
using Whirlboom::Explosion;
using Whirlboom::LivingBeing;

class ExplosionTest : public ::testing::Test {
 protected:
  Explosion* MakeExplosion(float radius, float speed, bool onSpawn = true) {
    auto e = std::make_unique<Explosion>();
    e->radius = radius;
    e->speed = speed;
    // The settings must be in place before the component is attached, since an explosion with this
    // flag set starts without a further call.
    e->explodeOnSpawn = onSpawn;
    e->damage = 1;
    e->knockBackForce = 4;
    e->ragdollTargetTime = 0.5f;
    return static_cast<Explosion*>(world.CreateObject("Explosion")->AddComponent(std::move(e)));
  }
  LivingBeing* Target(engine::Vec2 at, const char* tag = "Enemy") {
    // Five health against a damage of 1 leaves room to tell one hit from several.
    LivingBeing* lb = MakeBeing(world, "Target", {5, 1, 5}, tag);
    lb->object().transform.SetPosition({at.x, at.y, 0});
    AddBody(&lb->object(), 0.3f);
    return lb;
  }
  FixtureAssets assets;
  engine::World world;
};

TEST_F(ExplosionTest, TheCircleGrowsToItsRadiusAndEndsOneStepLater) {
  Explosion* e = MakeExplosion(3, 6);
  // The explosion has to start before the loop below looks at IsExploding, or the loop could end
  // at once. The limit of 100 steps keeps a circle that never ends from hanging the test.
  RunFrames(world, 1);
  int steps = 1;
  while (e->IsExploding() && steps < 100) {
    RunFrames(world, 1);
    ++steps;
  }
  // (3 - 0.1) / 6 = 0.483 s: 29 growth steps, then the end one step later.
  EXPECT_NEAR(steps, 30, 1);
  EXPECT_TRUE(e->Exploded());
  e->Explode();  // an ended explosion cannot go again
  EXPECT_FALSE(e->IsExploding());
}

TEST_F(ExplosionTest, ASmallRadiusJumpsAndEnds) {
  // This radius is below the 0.1 at which growth starts, so there is nothing to grow: the first
  // frame sets 0.05 and the second ends it.
  Explosion* e = MakeExplosion(0.05f, 6);
  RunFrames(world, 1);
  EXPECT_FLOAT_EQ(e->CurrentRadius(), 0.05f);
  RunFrames(world, 1);
  EXPECT_TRUE(e->Exploded());
}

TEST_F(ExplosionTest, ItDamagesThrowsAndPushesOnlyItsTagOnce) {
  LivingBeing* goblin = Target({1, 0});
  goblin->object().AddComponent<_local::Scripts::EnemyAI>()->playerTag = "Nobody";  // stands still
  // As far from the centre as the goblin, so the tag alone decides who is hurt.
  LivingBeing* friendOfHero = Target({0, 1}, "Player");
  MakeExplosion(2, 8);
  // Growth takes (2 - 0.1) / 8 = 0.24 s, about 15 frames, so 40 frames cover the whole explosion
  // and some drift after it.
  RunFrames(world, 40);
  EXPECT_EQ(goblin->health, 4);  // once, although it stayed inside the growing circle
  EXPECT_EQ(friendOfHero->health, 5);
  EXPECT_GT(goblin->transform().Position().x, 1.1f);
  EXPECT_EQ(friendOfHero->transform().Position(), engine::Vec3(0, 1, 0));
}

TEST_F(ExplosionTest, AnExplosionThatNeverGoesOffHarmsNobody) {
  // Within the 0.1 starting circle, so even an explosion that never grew would hurt it if it had
  // gone off.
  LivingBeing* goblin = Target({0.05f, 0});
  MakeExplosion(3, 6, false);
  RunFrames(world, 60);
  EXPECT_EQ(goblin->health, 5);
}

TEST_F(ExplosionTest, ShakesRestartWithTheirOwnLengthAndReturnTheCameraToRest) {
  auto* camera = world.CreateObject("Camera");
  camera->transform.SetLocalPosition({0, 0, -10});
  auto owned = std::make_unique<CameraShake>();
  owned->timeOfShake = 0.5f;
  auto* shake = static_cast<CameraShake*>(camera->AddComponent(std::move(owned)));
  RunFrames(world, 1);
  ASSERT_EQ(CameraShake::instance(), shake);
  // Both bounds have z at -10, which pins the depth while x and y move between -1 and 1.
  CameraShake::ShakeLastRegisteredCamera(0.2f, engine::Vec3{-1, -1, -10}, engine::Vec3{1, 1, -10});
  RunFrames(world, 6);
  EXPECT_TRUE(shake->IsShaking());
  EXPECT_FLOAT_EQ(camera->transform.LocalPosition().z, -10);
  CameraShake::ShakeLastRegisteredCamera(0.1f);  // restarts: 0.1 s from now, same bounds
  RunFrames(world, 5);
  EXPECT_TRUE(shake->IsShaking());
  // Seven frames after the restart, one more than the 6 that 0.1 s takes.
  RunFrames(world, 2);
  EXPECT_FALSE(shake->IsShaking());
  EXPECT_EQ(camera->transform.LocalPosition(), engine::Vec3(0, 0, -10));
  EXPECT_EQ(shake->axisShakeMax, engine::Vec3(1, 1, -10));
  shake->Shake();  // the default length from data
  // The default 0.5 s is 30 frames: still shaking after 29, at rest after 31.
  RunFrames(world, 29);
  EXPECT_TRUE(shake->IsShaking());
  RunFrames(world, 2);
  EXPECT_FALSE(shake->IsShaking());
}

}  // namespace
