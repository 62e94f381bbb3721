// The shipped animation data: every controller, sprite library and template loads, and the
// controllers do what game code and the templates count on (names, the hero's weapon kick and
// muzzle flash, bodies fading, power-ups blinking away, effects removing themselves).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/animation/animation_fixture.h"
#include "platform/animation/animator.h"
#include "platform/animation/controller.h"
#include "platform/animation/sprite_library.h"
#include "platform/core/world.h"
#include "platform/data/assets.h"
#include "platform/data/loader.h"
#include "platform/render/components.h"
#include "platform/render/sprite.h"

namespace engine {
namespace {

class ShippedAnimations : public ::testing::Test {
 protected:
  void SetUp() override {
    Clear();
    world = std::make_unique<World>();
  }
  void TearDown() override {
    world.reset();  // animators go before the controllers they point at
    Clear();
  }
  static void Clear() {
    Templates::Clear();
    AnimatorController::Clear();
    SpriteLibrary::Clear();
    Sprites::Clear();
    Assets::ResetRoots();
  }

  // An object with a sprite renderer, and an animator on `controller` when one is named.
  Object* Make(const std::string& name, const char* controller, Transform* parent = nullptr) {
    Object* o = world->CreateObject(name, parent);
    o->AddComponent<SpriteRenderer>();
    if (controller) o->AddComponent<Animator>()->controller = &AnimatorController::Get(controller);
    return o;
  }
  static Animator& AnimatorOf(Object* o) { return *o->GetComponent<Animator>(); }
  static SpriteRenderer& RendererOf(Object* o) { return *o->GetComponent<SpriteRenderer>(); }
  static const Sprite* Named(const char* name) { return &Sprites::Get(name); }

  // The hero with his weapon pivot at the grip, on his hands, and its muzzle flash.
  static constexpr float kGrip = 0.4375f;
  struct HeroRig {
    Object* hero;
    Object* pivot;
    Object* muzzle;
  };
  HeroRig MakeHero() {
    Object* hero = Make("Hero", "Hero");
    Object* pivot = Make("WeaponPivot", nullptr, &hero->transform);
    pivot->transform.SetLocalPosition({kGrip, 0, 0});
    return {hero, pivot, Make("Muzzle", nullptr, &pivot->transform)};
  }

  std::unique_ptr<World> world;
};

TEST_F(ShippedAnimations, EveryControllerLibraryAndTemplateLoads) {
  auto loads = [](const std::string& kind, const std::string& name, auto load) {
    try {
      load(name);
    } catch (const std::exception& e) {
      ADD_FAILURE() << kind << " " << name << ": " << e.what();
    }
  };
  const auto controllers = Assets::List("animations", ".anim.json");
  const auto libraries = Assets::List("sprite_libraries", ".library.json");
  const auto templates = Assets::List("templates", ".json");
  for (const auto& n : controllers)
    loads("controller", n, [](const std::string& s) { AnimatorController::Get(s); });
  for (const auto& n : libraries)
    loads("library", n, [](const std::string& s) { SpriteLibrary::Get(s); });
  for (const auto& n : templates)
    loads("template", n, [](const std::string& s) { Templates::Get(s); });

  // The states and parameters game code plays and sets by name.
  struct Names {
    const char* controller;
    std::vector<const char*> states, parameters;
  };
  const Names used[] = {
      {"Hero",
       {"Player_Idle", "Player_Fire", "walk_noweapon", "stand_noweapon", "spin_noweapon"},
       {"isDead"}},
      {"Goblin", {"Walk"}, {"isDead"}},
      {"GoblinShooter", {"Walk"}, {"isDead"}},
      {"Boss", {"Walk"}, {"isDead", "hurt"}},
      {"PowerUp", {"Idle"}, {"pickup", "disappear"}},
      {"BodyCount", {}, {"increment"}},
      {"ScreenFlash", {}, {"damaged"}},
  };
  for (const Names& n : used) {
    SCOPED_TRACE(n.controller);
    const AnimatorController& c = AnimatorController::Get(n.controller);
    for (const char* s : n.states) EXPECT_GE(c.FindState(s), 0) << s;
    for (const char* p : n.parameters) EXPECT_GE(c.FindParameter(p), 0) << p;
  }
  for (const char* t : {"Fx_GoblinHit", "Fx_WallHit", "Fx_Fizzle", "Fx_MissileBurst",
                        "Fx_BloodDecal", "Fx_Revive", "Fx_Pickup", "Fx_Spawn", "Fx_ExplosionBlast"})
    EXPECT_TRUE(Templates::Exists(t)) << t;
  const SpriteLibrary& weapons = SpriteLibrary::Get("HeroWeapons");
  EXPECT_EQ(weapons.Find("weapon", "shotgun"), Named("weapon_shotgun"));
  EXPECT_EQ(weapons.Find("weapon", "crossbow"), Named("weapon_crossbow"));
}

// The weapon follows his hands back 2 px and 1 px over the fire frames, the flash runs its
// frames while fading, and nothing is left kicked or lit once the shot ends or is cut short.
TEST_F(ShippedAnimations, HeroFireKicksTheWeaponAndTheFlashNeverSticks) {
  struct Case {
    const char* name;
    float fireFor;  // seconds of Player_Fire
    bool dies;      // isDead set then
    const char* state;
    float kick;         // pivot's offset from the grip
    const char* flash;  // muzzle sprite, or null when not checked
    float alpha;
  };
  const Case cases[] = {
      {"first frame", 0.02f, false, "Player_Fire", -0.125f, "muzzle_flash_0", 1 - 0.02f / 0.15f},
      {"second frame", 0.07f, false, "Player_Fire", -0.0625f, "muzzle_flash_1", 1 - 0.07f / 0.15f},
      {"third frame", 0.12f, false, "Player_Fire", 0, "muzzle_flash_2", 1 - 0.12f / 0.15f},
      {"after the shot", 0.2f, false, "Player_Idle", 0, nullptr, 0},
      {"killed mid-shot", 0.02f, true, "Player_Dead", 0, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto [hero, pivot, muzzle] = MakeHero();
    Animator& a = AnimatorOf(hero);
    a.Advance(0.01f);
    EXPECT_FLOAT_EQ(RendererOf(muzzle).color.a, 0) << "no flash while idle";
    a.Play("Player_Fire");
    if (c.dies) {
      a.Advance(c.fireFor);
      a.SetBool("isDead", true);
      a.Advance(0.01f);
    } else {
      a.Advance(c.fireFor);
    }
    EXPECT_EQ(a.CurrentStateName(), c.state);
    EXPECT_NEAR(pivot->transform.LocalPosition().x, kGrip + c.kick, 1e-5f);
    EXPECT_NEAR(pivot->transform.LocalPosition().y, 0, 1e-5f);
    if (c.flash) {
      EXPECT_EQ(RendererOf(muzzle).sprite, Named(c.flash));
    }
    EXPECT_NEAR(RendererOf(muzzle).color.a, c.alpha, 1e-3f);
    EXPECT_TRUE(pivot->ActiveSelf());
  }
  // The intro hides the weapon; the game brings it back.
  Object* hero = Make("Hero", "Hero");
  Object* pivot = Make("WeaponPivot", nullptr, &hero->transform);
  Make("Muzzle", nullptr, &pivot->transform);
  Animator& a = AnimatorOf(hero);
  for (const char* intro : {"walk_noweapon", "stand_noweapon", "spin_noweapon"}) {
    a.Play(intro);
    a.Advance(0.1f);
    EXPECT_FALSE(pivot->ActiveSelf()) << intro;
  }
  a.Play("Player_Idle");
  a.Advance(0.1f);
  EXPECT_TRUE(pivot->ActiveSelf());
}

// Falling, the hero flings his weapon: it tumbles and comes to rest on the floor beside him,
// clear of his body and with the flash out; revived, he has it back in his hands.
TEST_F(ShippedAnimations, TheFallenHeroDropsHisWeaponAndTakesItUpWhenRevived) {
  auto [hero, pivot, muzzle] = MakeHero();
  Animator& a = AnimatorOf(hero);
  a.Advance(0.01f);
  a.SetBool("isDead", true);
  a.Advance(0.01f);
  a.Advance(0.2f);
  const float midAir = pivot->transform.LocalEulerAngles().z;
  a.Advance(1.0f);
  const engine::Vec3 rest = pivot->transform.LocalPosition();
  EXPECT_GT(engine::Vec2(rest.x, rest.y).Length(), 0.9f) << "it lies clear of his body";
  EXPECT_GT(std::fabs(engine::DeltaAngle(pivot->transform.LocalEulerAngles().z, 0)), 90.0f);
  EXPECT_GT(pivot->transform.LocalEulerAngles().z, midAir) << "it tumbles on as it falls";
  EXPECT_EQ(pivot->transform.LocalScale(), engine::Vec3(1, 1, 1));
  EXPECT_TRUE(pivot->ActiveSelf());
  EXPECT_FLOAT_EQ(RendererOf(muzzle).color.a, 0);
  a.Advance(2.0f);
  EXPECT_EQ(pivot->transform.LocalPosition(), rest) << "and stays where it fell";
  a.SetBool("isDead", false);
  a.Advance(0.01f);
  a.Advance(0.01f);
  EXPECT_EQ(a.CurrentStateName(), "Player_Idle");
  EXPECT_NEAR(pivot->transform.LocalPosition().x, kGrip, 1e-5f);
  EXPECT_NEAR(pivot->transform.LocalPosition().y, 0, 1e-5f);
  EXPECT_NEAR(pivot->transform.LocalEulerAngles().z, 0, 1e-4f);
  EXPECT_EQ(pivot->transform.LocalScale(), engine::Vec3(1, 1, 1));
}

// A body drops flat (the goblins; the boss keeps his template's size), darkens at once so it
// reads apart from the living, fades while it lies and is gone by 6 s; a revived one walks again
// in full colour and at full size.
TEST_F(ShippedAnimations, BodiesDarkenFadeAndWalkAgainWhenRevived) {
  struct Case {
    const char* controller;
    const char* dead;
    const char* walk;
    bool flattens;
  };
  const Case cases[] = {{"Goblin", "goblin_dead", "goblin_walk_0", true},
                        {"GoblinShooter", "goblin_shooter_dead", "goblin_shooter_walk_0", true},
                        {"Boss", "boss_dead", "boss_walk_0", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.controller);
    Object* body = Make("Body", c.controller);
    Animator& a = AnimatorOf(body);
    a.Advance(0.3f);
    a.SetBool("isDead", true);
    a.Advance(0.01f);
    EXPECT_EQ(RendererOf(body).sprite, Named(c.dead));
    a.Advance(0.5f);
    const engine::Color lying = RendererOf(body).color;
    EXPECT_LT(std::max({lying.r, lying.g, lying.b}), 0.6f);
    EXPECT_GT(lying.a, 0.95f);
    if (c.flattens) {
      EXPECT_LT(body->transform.LocalScale().y, 0.9f);
      EXPECT_GT(body->transform.LocalScale().x, 1.0f);
    } else {
      EXPECT_EQ(body->transform.LocalScale(), engine::Vec3(1, 1, 1));
    }
    a.Advance(2.0f);  // 2.8 s dead
    const float midway = RendererOf(body).color.a;
    EXPECT_LT(midway, 0.9f);
    EXPECT_GT(midway, 0.6f);
    a.Advance(2.5f);
    EXPECT_LT(RendererOf(body).color.a, midway);
    a.Advance(1.0f);  // past 6 s
    EXPECT_FLOAT_EQ(RendererOf(body).color.a, 0);
    a.SetBool("isDead", false);
    a.Advance(0.01f);
    EXPECT_EQ(a.CurrentStateName(), "Walk");
    EXPECT_EQ(RendererOf(body).sprite, Named(c.walk));
    const engine::Color walking = RendererOf(body).color;
    EXPECT_FLOAT_EQ(walking.a, 1);
    EXPECT_FLOAT_EQ(std::min({walking.r, walking.g, walking.b}), 1);
    EXPECT_EQ(body->transform.LocalScale(), engine::Vec3(1, 1, 1));
  }
}

// Left too long, a power-up blinks for 2 s, faster at the end, and stops being collectable at
// 1.8 s; collecting it (even while it blinks) swells it out of sight for good.
TEST_F(ShippedAnimations, PowerUpBlinksAwayOrSwellsOutWhenCollected) {
  Object* item = Make("Item", "PowerUp");
  auto* listener = item->AddComponent<animtest::Listener>();
  Animator& a = AnimatorOf(item);
  a.Advance(0.5f);
  EXPECT_FLOAT_EQ(RendererOf(item).color.a, 1);
  a.SetTrigger("disappear");
  a.Advance(0.01f);
  ASSERT_EQ(a.CurrentStateName(), "Disappear");
  // Sampled every 1/64 s: alpha only ever shows 1 or 0.2, and flips faster near the end.
  int earlyFlips = 0, lateFlips = 0;
  float last = RendererOf(item).color.a;
  for (int i = 1; i <= 127; ++i) {
    a.Advance(1.0f / 64);
    const float alpha = RendererOf(item).color.a;
    EXPECT_TRUE(alpha == 1.0f || std::abs(alpha - 0.2f) < 1e-5f) << alpha;
    if (alpha != last && i <= 64) ++earlyFlips;
    if (alpha != last && i > 96) ++lateFlips;
    last = alpha;
  }
  EXPECT_GE(earlyFlips, 7);                  // about 8 a second
  EXPECT_GE(lateFlips, earlyFlips / 2 + 2);  // faster: more than half the flips in half the time
  EXPECT_EQ(listener->calls, std::vector<std::string>{"onBecomeInvisible"});
  a.SetTrigger("pickup");
  a.Advance(0.01f);
  a.Advance(0.3f);
  EXPECT_EQ(a.CurrentStateName(), "Pickup");
  EXPECT_FLOAT_EQ(RendererOf(item).color.a, 0);
  EXPECT_NEAR(item->transform.LocalScale().x, 1.6f, 1e-4f);
  a.SetTrigger("disappear");  // no blinking back into view
  a.Advance(1);
  EXPECT_EQ(a.CurrentStateName(), "Pickup");
  EXPECT_FLOAT_EQ(RendererOf(item).color.a, 0);
}

// Every effect template finishes its animation before it removes itself, and does not linger
// for long after; the blood decal fades out on its way.
TEST_F(ShippedAnimations, EffectsPlayOnceThenRemoveThemselves) {
  int effects = 0;
  for (const std::string& name : Assets::List("templates", ".json")) {
    if (name.rfind("Fx_", 0) != 0) continue;
    SCOPED_TRACE(name);
    ++effects;
    Ref<Object> fx(Instantiate(Templates::Get(name), Vec3{0, 0, 0}));
    Animator* a = fx->GetComponent<Animator>();
    ASSERT_NE(a, nullptr);
    const AnimState& state = a->controller->states[a->controller->defaultState];
    EXPECT_FALSE(state.loop);
    const float dt = 1.0f / 60;
    float t = 0, finished = -1;
    float alphaNearEnd = -1;
    while (fx.get() && t < 20) {
      world->RunFrame(dt);
      t += dt;
      if (!fx.get()) break;
      if (finished < 0 && a->NormalizedTime() >= 1) finished = t;
      if (t >= 0.9f * state.length && alphaNearEnd < 0)
        alphaNearEnd = fx->GetComponent<SpriteRenderer>()->color.a;
    }
    ASSERT_FALSE(fx.get()) << "never removed";
    EXPECT_GE(finished, 0) << "removed before its animation ended";
    EXPECT_LT(t - state.length, 0.3f) << "lingers after its animation";
    if (name == "Fx_BloodDecal") {
      EXPECT_LT(alphaNearEnd, 0.6f);
    }
  }
  EXPECT_GE(effects, 9);
}

}  // namespace
}  // namespace engine
