// Box2D's timer is our own that reads no clock: a step's profile, which the library fills
// from its timer only, stays zero. Should the library stop calling our timer (built with
// -Bsymbolic, hidden visibility or LTO), the profile shows the time again and this fails.
#include <box2d/box2d.h>
#include <gtest/gtest.h>

namespace {

TEST(Box2DTimer, StepsReadNoClock) {
  b2World world(b2Vec2(0, -10));
  b2BodyDef ground;
  b2PolygonShape floor;
  floor.SetAsBox(20, 0.5f);
  world.CreateBody(&ground)->CreateFixture(&floor, 0);
  b2CircleShape ball;
  ball.m_radius = 0.25f;
  for (int i = 0; i < 200; ++i) {  // enough work for a real clock to see
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position.Set(static_cast<float>(i % 20) - 10, 1 + static_cast<float>(i / 20));
    world.CreateBody(&def)->CreateFixture(&ball, 1);
  }
  b2Timer timer;
  float profiled = 0;
  for (int i = 0; i < 30; ++i) {
    world.Step(1.0f / 60, 8, 3);
    const b2Profile& p = world.GetProfile();
    profiled += p.step + p.collide + p.solve + p.solveInit + p.solveVelocity + p.solvePosition +
                p.broadphase + p.solveTOI;
  }
  EXPECT_EQ(profiled, 0.0f);
  EXPECT_EQ(timer.GetMilliseconds(), 0.0f);
}

}  // namespace
