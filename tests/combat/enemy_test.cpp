/*
 * Runs goblins against a hero who stands still at the origin. Goblins come from the TestGoblin
 * template, get a weapon only where a test gives them one, and are then watched over a set number
 * of frames. A frame is 1/60 s, so the frame counts are chosen to fall just before or just after a
 * timed change. The tests cover chasing, shooting, melee, being thrown, dying and a stopped clock.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "combat/arrival_pause.h"
#include "combat/enemy_ai.h"
#include "combat/living_being.h"
#include "combat_fixture.h"
#include "platform/core/time.h"
#include "platform/data/loader.h"

namespace {

using _local::Scripts::EnemyAI;
using combat_test::Hero;
using testing_support::FixtureAssets;
using testing_support::RunFrames;

class EnemyTest : public ::testing::Test {
 protected:
  // Rotation 0 faces +x, so a goblin placed at negative x looks at the hero unless the test turns
  // it.
  engine::Object* Goblin(engine::Vec3 at, float rotation = 0) {
    return engine::Instantiate(engine::Templates::Get("TestGoblin"), at, rotation);
  }
  FixtureAssets assets;
  engine::World world;
  // Members are built in declaration order: the hero needs the world, and his weapon looks up a
  // template, so assets and world must stay above him.
  Hero hero = combat_test::MakeStillHero(world);
};

TEST_F(EnemyTest, AnArrivingGoblinStandsForItsPauseThenChasesAndDyingMeanwhileStillCounts) {
  auto arrive = [&](engine::Vec3 at) {
    engine::Object* g = Goblin(at);
    g->AddComponent<_local::Scripts::ArrivalPause>()->seconds = 0.5f;
    return g;
  };
  engine::Object* standing = arrive({-6, 0, 0});
  engine::Object* shot = arrive({0, 6, 0});
  RunFrames(world, 1);
  shot->GetComponent<Whirlboom::LivingBeing>()->TakeDamage(100);
  RunFrames(world, 27);  // 0.45 s
  EXPECT_NEAR(standing->transform.Position().x, -6, 1e-4);
  EXPECT_EQ(shot->Tag(), "EnemyBody");  // re-tagged 0.2 s after its death, pause or not
  // This makes 36 frames, or 0.6 s, past the 0.5 s pause, so the goblin has a few frames in which
  // to start moving.
  RunFrames(world, 8);
  EXPECT_NEAR(standing->GetComponent<engine::Rigidbody2D>()->Velocity().x, 1.0f, 1e-3);
  EXPECT_GT(standing->transform.Position().x, -6);
}

TEST_F(EnemyTest, AGoblinChasesAtItsSpeedAndTurnsAtMost30DegreesAFrame) {
  engine::Object* g = Goblin({-6, 0, 0}, 180);  // facing away from the hero
  auto* rb = g->GetComponent<engine::Rigidbody2D>();
  // The half turn takes 180 / 30 = 6 frames. After frame 5 there are still 30 degrees to go, and
  // frame 6 closes them.
  for (int frame = 1; frame <= 6; ++frame) {
    RunFrames(world, 1);
    if (frame < 6) {
      // DeltaAngle gives the shortest signed difference, so 180 and -180 count as equally far from
      // the target.
      EXPECT_GT(std::fabs(engine::DeltaAngle(g->transform.Rotation(), 0)), 1.0f);
    }
  }
  EXPECT_NEAR(engine::DeltaAngle(g->transform.Rotation(), 0), 0, 1e-3);
  EXPECT_NEAR(rb->Velocity().x, 1.0f, 1e-3);
  EXPECT_NEAR(rb->Velocity().y, 0.0f, 1e-3);
}

TEST_F(EnemyTest, AnArmedGoblinTriesToShootEvery20thFrame) {
  hero.being->invincible = true;  // the missiles land; he must stay standing to be shot at
  engine::Object* g = Goblin({-6, 0, 0});
  Weapon* w =
      combat_test::MakeWeapon(world, g, {.range = 8, .delay = 0.2f, .speed = 4, .ammo = 100});
  w->projectilePrefab = engine::TemplateRef(&engine::Templates::Get("TestMissile"));
  g->GetComponent<EnemyAI>()->weapon = engine::Ref<Weapon>(w);
  // The weapon's 0.2 s delay is 12 frames, shorter than the 20 between attempts, so all five go
  // through: 100 - 5 = 95.
  RunFrames(world, 100);  // attempts at 20, 40, 60, 80, 100
  EXPECT_EQ(w->ammoLeft, 95);
  w->delayBetweenShotsSeconds = 0.5f;  // longer than 20 frames: every other attempt is refused
  RunFrames(world, 100);
  // Three more shots, at frames 120, 160 and 200. The one at 120 passes because the shot at 100
  // began its cooldown under the old 0.2 s. After it, 0.5 s is 30 frames, so 140 and 180 are
  // refused.
  EXPECT_EQ(w->ammoLeft, 92);
}

TEST_F(EnemyTest, GoblinsKeepChasingAndShootingAfterTheHeroFalls) {
  engine::Object* g = Goblin({-6, 0, 0});
  Weapon* w =
      combat_test::MakeWeapon(world, g, {.range = 3, .delay = 0.1f, .speed = 4, .ammo = 100});
  w->projectilePrefab = engine::TemplateRef(&engine::Templates::Get("TestMissile"));
  g->GetComponent<EnemyAI>()->weapon = engine::Ref<Weapon>(w);
  auto* rb = g->GetComponent<engine::Rigidbody2D>();
  RunFrames(world, 2);
  hero.being->TakeDamage(10);
  ASSERT_FALSE(hero.being->IsAlive());
  const engine::Vec3 before = g->transform.Position();
  RunFrames(world, 60);  // attempts at frames 20, 40 and 60
  EXPECT_NEAR(rb->Velocity().x, 1.0f, 1e-3);
  // At speed 1, 60 frames cover about one unit. The 0.9 leaves some slack.
  EXPECT_GT(g->transform.Position().x, before.x + 0.9f);
  EXPECT_EQ(w->ammoLeft, 97);
}

TEST_F(EnemyTest, AnUnarmedGoblinNeverShoots) {
  Goblin({-6, 0, 0});
  // Long enough for five attempts. The hero's own weapon also uses TestPellet, so the zero relies
  // on his controller being off as well.
  RunFrames(world, 100);
  EXPECT_EQ(combat_test::CountNamed(world, "TestPellet"), 0);
}

TEST_F(EnemyTest, ADeadGoblinStopsLosesItsColliderAndBecomesABodyLater) {
  engine::Object* g = Goblin({-6, 0, 0});
  RunFrames(world, 5);
  auto* lb = g->GetComponent<Whirlboom::LivingBeing>();
  lb->TakeDamage(10);
  // No frame runs between the hit and these two checks: the goblin must stop and lose its collider
  // inside TakeDamage itself.
  EXPECT_EQ(g->GetComponent<engine::Rigidbody2D>()->Velocity(), engine::Vec2(0, 0));
  EXPECT_FALSE(g->GetComponent<engine::CircleCollider2D>()->Enabled());
  RunFrames(world, 11);  // under 0.2 s: still counted as live
  EXPECT_EQ(g->Tag(), "Enemy");
  // Now 13 frames, about 0.217 s, since the death: just past the 0.2 s limit that 11 frames, 0.183
  // s, had not reached.
  RunFrames(world, 2);
  EXPECT_EQ(g->Tag(), "EnemyBody");
  float rot = g->transform.Rotation();
  RunFrames(world, 10);
  EXPECT_FLOAT_EQ(g->transform.Rotation(), rot);  // the dead no longer turn
}

TEST_F(EnemyTest, AThrownGoblinDriftsThenSnapsBackToTheChase) {
  engine::Object* g = Goblin({-6, 0, 0});
  RunFrames(world, 2);
  auto* ai = g->GetComponent<EnemyAI>();
  auto* rb = g->GetComponent<engine::Rigidbody2D>();
  ai->BecomeRagDoll(0.5f);
  rb->SetVelocity({0, 3});
  RunFrames(world, 10);
  EXPECT_GT(rb->Velocity().y, 2.0f);  // drifting, not steering
  ai->BecomeRagDoll(0.2f);            // a new throw replaces the pending one
  // The first throw would have lasted 30 frames from its start. The second, set at frame 10, lasts
  // 12 and ends at 22, so at frame 24 the goblin steers again only if the newer time replaced the
  // older.
  RunFrames(world, 14);
  EXPECT_NEAR(rb->Velocity().x, 1.0f, 0.05f);
  EXPECT_FALSE(ai->IsRagdoll());
}

TEST_F(EnemyTest, AMeleeHitOnAnInvincibleHeroStillPushesHim) {
  hero.being->invincible = true;
  Goblin({-1.2f, 0, 0});
  RunFrames(world, 40);
  EXPECT_EQ(hero.being->health, 2);
  EXPECT_GT(hero.object->transform.Position().x, 0.1f);
}

TEST_F(EnemyTest, AMeleeHitHurtsTheHero) {
  Goblin({-1.2f, 0, 0});
  RunFrames(world, 40);
  // The hero has no hurt window here, so a health of 1 means that one blow landed in these 40
  // frames, not that later ones were ignored.
  EXPECT_EQ(hero.being->health, 1);
}

TEST_F(EnemyTest, AFallenGoblinsReachDoesNotStrike) {
  engine::Object* g = Goblin({-3, 0, 0});
  RunFrames(world, 2);
  g->GetComponent<Whirlboom::LivingBeing>()->TakeDamage(10);
  // Nearer than the -1.2 from which a living goblin strikes in the tests above, so distance is not
  // what spares the hero.
  g->transform.SetPosition({-1.1f, 0, 0});  // its body slides onto the hero
  RunFrames(world, 10);
  EXPECT_EQ(hero.being->health, 2);
}

TEST_F(EnemyTest, APausedGameStandsStill) {
  engine::Object* g = Goblin({-6, 0, 0}, 180);
  RunFrames(world, 1);
  engine::Time::SetTimeScale(0);
  // Taken after one frame of turning, with about 150 degrees still to go, so a goblin that was not
  // paused would visibly turn.
  float rot = g->transform.Rotation();
  engine::Vec3 pos = g->transform.Position();
  RunFrames(world, 30);
  EXPECT_FLOAT_EQ(g->transform.Rotation(), rot);
  EXPECT_EQ(g->transform.Position(), pos);
}

}  // namespace
