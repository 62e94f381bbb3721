#include "combat/aim_line.h"

#include <gtest/gtest.h>

#include <vector>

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
    owned->spacing = 0.5f;
    aim = static_cast<Whirlboom::AimLine*>(hero.object->AddComponent(std::move(owned)));
  }
  // The dots on show, nearest first.
  std::vector<engine::SpriteRenderer*> Shown() {
    std::vector<engine::SpriteRenderer*> dots;
    for (engine::Transform* t : hero.object->transform.Children())
      if (t->object().Name() == "AimDot" && t->object().ActiveSelf())
        dots.push_back(t->object().GetComponent<engine::SpriteRenderer>());
    return dots;
  }
  FixtureAssets assets;
  engine::World world;
  Hero hero = MakeHero(world, {.range = 5, .ammo = 100});
  Whirlboom::AimLine* aim = nullptr;
};

TEST_F(AimLineTest, RunsAlongHisFacingForTheWeaponsReachWhileTheFingerIsDown) {
  Script(world, {{2, true}, {30, false}, {40, true}});
  RunFrames(world, 1);
  EXPECT_TRUE(Shown().empty());
  RunFrames(world, 20);  // held, spinning
  std::vector<engine::SpriteRenderer*> dots = Shown();
  ASSERT_EQ(dots.size(), 10u);  // 5 units at one dot every half unit
  const engine::Vec2 at = hero.object->transform.Position().xy();
  const engine::Vec2 facing = hero.object->transform.Right();
  for (std::size_t i = 0; i < dots.size(); ++i) {
    const engine::Vec2 d = dots[i]->object().transform.Position().xy() - at;
    EXPECT_NEAR(d.Length(), 0.5f * static_cast<float>(i + 1), 1e-3f) << i;
    EXPECT_NEAR(engine::Vec2::Dot(d.Normalized(), facing), 1, 1e-3f) << i;
    if (i > 0) EXPECT_LT(dots[i]->color.a, dots[i - 1]->color.a) << "it fades towards the end";
  }
  // A longer reach, read afresh, makes a longer line.
  hero.weapon->range = 8;
  RunFrames(world, 1);
  EXPECT_EQ(Shown().size(), 16u);
  RunFrames(world, 10);  // released at frame 30
  EXPECT_TRUE(Shown().empty());

  // Held again, but with his controls off, or dead: no line.
  hero.controller->SetEnabled(false);
  RunFrames(world, 10);
  EXPECT_TRUE(Shown().empty());
  hero.controller->SetEnabled(true);
  RunFrames(world, 1);
  EXPECT_EQ(Shown().size(), 16u);
  hero.being->TakeDamage(100);
  RunFrames(world, 1);
  EXPECT_TRUE(Shown().empty());
}

}  // namespace
