// Sprite swaps: the resolver shows its label at once and wins over the animator's frames.
#include "platform/animation/animation_fixture.h"
#include "platform/data/loader.h"

namespace animtest {
namespace {

using engine::LogLevel;
using engine::SpriteResolver;

class SpriteResolverTest : public AnimationTest {
 protected:
  // An object whose animator writes idle frames every frame, with a resolver beside it.
  SpriteResolver* MakeAnimatedWithResolver() {
    engine::Object* o = Make("AnimTestHero");
    auto* r = o->AddComponent<SpriteResolver>();
    r->library = &engine::SpriteLibrary::Get("AnimTestWeapons");
    visual = o->GetComponent<Visual>();
    return r;
  }
  Visual* visual = nullptr;
};

TEST_F(SpriteResolverTest, LabelWinsOverTheAnimatorFrameOfTheSameObject) {
  SpriteResolver* r = MakeAnimatedWithResolver();
  r->SetCategoryAndLabel("weapon", "shotgun");
  EXPECT_EQ(visual->sprite, SpriteNamed("anim_test_weapon_a"));  // at once
  for (int i = 0; i < 12; ++i) {
    int writes = visual->spriteWrites;
    Frames(1);
    EXPECT_GT(visual->spriteWrites, writes);  // the animator did write its frame
    EXPECT_EQ(visual->sprite, SpriteNamed("anim_test_weapon_a")) << "frame " << i;
  }
  r->SetCategoryAndLabel("weapon", "crossbow");
  EXPECT_EQ(visual->sprite, SpriteNamed("anim_test_weapon_b"));
  EXPECT_EQ(r->GetLabel(), "crossbow");
  Frames(3);
  EXPECT_EQ(visual->sprite, SpriteNamed("anim_test_weapon_b"));
  r->SetCategoryAndLabel("weapon", "none");  // a label may show no sprite at all
  Frames(1);
  EXPECT_EQ(visual->sprite, nullptr);
}

TEST_F(SpriteResolverTest, UnknownLabelWarnsOnceAndKeepsTheSprite) {
  SpriteResolver* r = MakeAnimatedWithResolver();
  r->SetCategoryAndLabel("weapon", "crossbow");
  r->SetCategoryAndLabel("weapon", "sword");
  Frames(3);
  EXPECT_EQ(Logged(LogLevel::Warning,
                   "Sprite library AnimTestWeapons has no label 'sword' in category 'weapon'"),
            1);
  EXPECT_EQ(r->GetLabel(), "sword");
  // The animator's frames show again, since the resolver has nothing to show.
  EXPECT_EQ(visual->sprite, SpriteNamed("anim_test_idle_0"));
}

TEST_F(SpriteResolverTest, SetFromSceneDataAndShownAtWake) {
  engine::InstallSceneLoading(*world);
  ASSERT_TRUE(world->LoadSceneNow("AnimTestScene"));
  engine::Object* hero = world->FindByPath("Hero");
  EXPECT_EQ(hero->GetComponent<Visual>()->sprite, SpriteNamed("anim_test_weapon_a"));
  engine::Value args[] = {std::string("weapon"), std::string("crossbow")};
  EXPECT_EQ(engine::CallOperation(*hero, "SetCategoryAndLabel", args), 1);
  Frames(1);
  EXPECT_EQ(hero->GetComponent<Visual>()->sprite, SpriteNamed("anim_test_weapon_b"));
}

}  // namespace
}  // namespace animtest
