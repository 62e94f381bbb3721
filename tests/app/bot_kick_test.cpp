#include <gtest/gtest.h>

#include "app/bot.h"
#include "combat/combat_fixture.h"

namespace {

using combat_test::MakeHero;
using testing_support::FixtureAssets;
using testing_support::RunFrames;

struct KickCase {
  float recoil, mass, drag;
};

// The bot's idea of a kick must be where the physics really leaves the hero, for the arena's
// hero and for bodies and recoils that power-ups or other tuning would give.
TEST(BotKick, TheBotsKickDistanceIsWhereTheRecoilLeavesTheHero) {
  const KickCase cases[] = {{60, 11, 1.6f}, {60, 11, 0.8f}, {25, 3, 2.5f}, {120, 11, 1.6f}};
  for (const KickCase& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "recoil " << c.recoil << ", mass " << c.mass << ", drag " << c.drag);
    FixtureAssets assets;
    engine::World world;
    combat_test::Hero hero = MakeHero(world);
    hero.controller->angularSpeed = 0;  // one straight kick
    hero.controller->recoilForce = c.recoil;
    hero.body->mass = c.mass;
    hero.body->linearDrag = c.drag;
    RunFrames(world, 2);
    const engine::Vec2 start = hero.object->transform.Position().xy();
    EXPECT_EQ(app::Bot::Drift(*hero.controller).Length(), 0);
    hero.controller->Fire();
    RunFrames(world, 1);
    // Once he moves, his motion alone tells where he will stop.
    const float expected = app::Bot::KickDistance(*hero.controller);
    const engine::Vec2 soon =
        hero.object->transform.Position().xy() + app::Bot::Drift(*hero.controller);
    RunFrames(world, 60 * 12);
    const engine::Vec2 end = hero.object->transform.Position().xy();
    EXPECT_NEAR(engine::Vec2::Distance(start, end), expected, expected * 0.03f);
    EXPECT_NEAR(engine::Vec2::Distance(soon, end), 0, expected * 0.03f);
  }
}

}  // namespace
