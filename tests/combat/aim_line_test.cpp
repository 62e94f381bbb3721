/*
 * Checks the aim line drawn ahead of the hero. The fixture hangs the component on a hero and keeps
 * the sprite of the child named "AimLine". The test then scripts the pointer, runs frames and
 * compares that sprite's place, scale and rotation with the hero's.
 */
#include "combat/aim_line.h"

#include <gtest/gtest.h>

#include "combat_fixture.h"
#include "platform/render/components.h"

namespace {

using combat_test::Hero;
using combat_test::MakeHero;
using combat_test::Script;
using testing_support::FixtureAssets;
using testing_support::RunFrames;

class AimLineTest : public ::testing::Test {
 protected:
  AimLineTest() {
    auto owned = std::make_unique<Whirlboom::AimLine>();
    owned->playerController = engine::Ref<PlayerController>(hero.controller);
    owned->lineLength = 6;
    aim = static_cast<Whirlboom::AimLine*>(hero.object->AddComponent(std::move(owned)));
    // The child is looked for right after AddComponent, with no frame run. If none matches, line
    // stays null and Seen() would dereference it, hence the ASSERT_NE that opens the test.
    for (engine::Transform* t : hero.object->transform.Children())
      if (t->object().Name() == "AimLine")
        line = t->object().GetComponent<engine::SpriteRenderer>();
  }
  bool Seen() const { return line->color.a > 0; }
  FixtureAssets assets;
  engine::World world;
  Hero hero = MakeHero(world, {.range = 3, .ammo = 100});
  Whirlboom::AimLine* aim = nullptr;
  engine::SpriteRenderer* line = nullptr;
};

TEST_F(AimLineTest, RunsAlongHisFacingForTheWeaponsReachWhileTheFingerIsDown) {
  ASSERT_NE(line, nullptr);
  Script(world, {{2, true}, {30, false}, {40, true}});
  RunFrames(world, 1);
  EXPECT_FALSE(Seen());
  RunFrames(world, 20);  // held, spinning
  ASSERT_TRUE(Seen());
  auto expectReach = [&](float reach) {
    // The picture is centred: its middle lies half the reach ahead of him, stretched to it.
    const engine::Vec2 at = hero.object->transform.Position().xy();
    const engine::Vec2 facing = hero.object->transform.Right();
    const engine::Vec2 middle = line->object().transform.Position().xy();
    EXPECT_NEAR(engine::Vec2::Distance(middle, at + facing * (reach * 0.5f)), 0, 1e-3f);
    // The scale is relative to lineLength, 6 in this fixture: a reach of 3 gives 0.5, a reach of 8
    // about 1.33.
    EXPECT_NEAR(line->object().transform.LossyScale().x, reach / 6, 1e-3f);
    EXPECT_NEAR(line->object().transform.Rotation(), hero.object->transform.Rotation(), 1e-2f);
  };
  expectReach(3);
  // A longer reach, read afresh, makes a longer line.
  hero.weapon->range = 8;
  RunFrames(world, 1);
  expectReach(8);
  RunFrames(world, 10);  // released at frame 30
  EXPECT_FALSE(Seen());

  // Held again, but with his controls off, or dead: no line.
  hero.controller->SetEnabled(false);
  // This runs to frame 42, past the press at 40, so the finger is down and only the disabled
  // controller hides the line.
  RunFrames(world, 10);
  EXPECT_FALSE(Seen());
  hero.controller->SetEnabled(true);
  RunFrames(world, 1);
  EXPECT_TRUE(Seen());
  hero.being->TakeDamage(100);
  RunFrames(world, 1);
  EXPECT_FALSE(Seen());
}

}  // namespace
