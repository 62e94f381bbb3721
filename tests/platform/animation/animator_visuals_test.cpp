// What animators show: sprite frames through SpriteTarget, property tracks on the animator's
// object and on children, cross-fades, and what happens when a target is missing.
#include <functional>

#include "platform/animation/animation_fixture.h"
#include "platform/data/field_codec.h"

namespace animtest {
namespace {

using engine::Animator;
using engine::LogLevel;
using engine::Object;
using engine::Vec3;

// Plays fixture controllers and a few written inline on objects in a world, and checks what the
// Animator writes: sprite and colour on a Visual, and the transform and active flag of the object
// or its child. Where an exact moment matters, the tests call Advance on the animator directly.
// They run whole frames where the world has to do its part, as when a child is destroyed. Missing
// targets are judged by counting warnings in the captured log.
class AnimatorVisualsTest : public AnimationTest {
 protected:
  // The animator's object with a child "Sprite" (its own Visual) at local (1, 0).
  Object* MakeWithChild(const std::string& controller) {
    Object* root = Make(controller);
    // Tracks find their child by name, so it has to be called "Sprite" as in the controllers. Its
    // position of x = 1 is what the offset test builds on.
    Object* child = world->CreateObject("Sprite", &root->transform);
    child->AddComponent<Visual>();
    child->transform.SetLocalPosition({1, 0, 0});
    return root;
  }
  // Uses the result of Find unchecked, so it is meant for objects that have the child.
  static Object* Child(Object* root) { return &root->transform.Find("Sprite")->object(); }
  static Visual* VisualOf(Object* o) { return o->GetComponent<Visual>(); }
  static Animator* AnimatorOf(Object* o) { return o->GetComponent<Animator>(); }

  std::unique_ptr<engine::AnimatorController> inline_;  // outlives the world (TearDown)
};

TEST_F(AnimatorVisualsTest, SpriteFramesFollowPlaybackTime) {
  struct Case {
    const char* state;
    float time;  // seconds after Play
    const char* sprite;
  };
  // The frame is the time multiplied by the rate, rounded down. Player_Idle at 0.6 s gives 0.6 x 4
  // = 2.4, frame 2, which wraps to frame 0 in its loop of two. Player_Fire at 0.2 s gives 0.2 x 16
  // = 3.2, so frame 3.
  const Case cases[] = {
      {"Player_Idle", 0.1f, "anim_test_idle_0"},  // 4 fps, looping
      {"Player_Idle", 0.25f, "anim_test_idle_1"},
      {"Player_Idle", 0.6f, "anim_test_idle_0"},
      {"Player_Fire", 0.07f, "anim_test_fire_1"},  // 16 fps
      {"Player_Fire", 0.2f, "anim_test_fire_3"},
      {"walk_noweapon", 0.13f, "anim_test_walk_1"},  // 8 fps
  };
  for (const Case& c : cases) {
    // A new object for each case, so that the times do not add up from one to the next.
    Object* o = Make("AnimTestHero");
    AnimatorOf(o)->Play(c.state);
    AnimatorOf(o)->Advance(c.time);
    EXPECT_EQ(VisualOf(o)->sprite, SpriteNamed(c.sprite)) << c.state << " at " << c.time;
  }
  // A state that plays once holds its last frame.
  Object* once = Make("AnimTestEvents");
  // 3 s is well past the end of the state, where a looping one would have started over.
  AnimatorOf(once)->Advance(3);
  EXPECT_EQ(VisualOf(once)->sprite, SpriteNamed("anim_test_fire_2"));
  // The first frame shows from the start, before any time passes.
  Object* fresh = Make("AnimTestHero");
  Frames(1);
  EXPECT_EQ(VisualOf(fresh)->sprite, SpriteNamed("anim_test_idle_0"));
}

TEST_F(AnimatorVisualsTest, TracksBlendBetweenKeys) {
  struct Case {
    const char* name;
    const char* controller;
    const char* state;
    float time;
    std::function<void(Object* root, Object* child)> check;
  };
  const Case cases[] = {
      {"flash rises", "AnimTestEffects", "Flash", 0.05f,
       [](Object* r, Object*) { EXPECT_NEAR(VisualOf(r)->color.a, 0.4f, 1e-4); }},
      {"flash falls", "AnimTestEffects", "Flash", 0.25f,
       [](Object* r, Object*) { EXPECT_NEAR(VisualOf(r)->color.a, 0.4f, 1e-4); }},
      {"bump grows, depth kept", "AnimTestEffects", "Bump", 0.05f,
       [](Object* r, Object*) {
         Vec3 s = r->transform.LocalScale();
         EXPECT_NEAR(s.x, 1.25f, 1e-4);
         EXPECT_NEAR(s.y, 1.25f, 1e-4);
         EXPECT_EQ(s.z, 1);
       }},
      {"bump ends where it began", "AnimTestEffects", "Bump", 0.2f,
       [](Object* r, Object*) {
         EXPECT_EQ(r->transform.LocalScale(), Vec3(1, 1, 1));
         // The state has to end by itself within the 0.2 s and pass on to Rest, leaving no scale
         // behind.
         EXPECT_EQ(AnimatorOf(r)->CurrentStateName(), "Rest");
       }},
      {"rotation in the second loop", "AnimTestHero", "spin_noweapon", 0.625f,
       [](Object* r, Object*) { EXPECT_NEAR(r->transform.LocalEulerAngles().z, 90, 1e-3); }},
      {"child colour and scale", "AnimTestPowerUp", "Collect", 0.15f,
       [](Object*, Object* c) {
         // 0.15 s is half of the 0.3 s that Collect takes, so the fade stands at 0.5 and the scale
         // at 1.5.
         engine::Color col = VisualOf(c)->color;
         EXPECT_NEAR(col.b, 0.5f, 1e-4);
         EXPECT_NEAR(col.a, 0.5f, 1e-4);
         EXPECT_NEAR(c->transform.LocalScale().x, 1.5f, 1e-4);
       }},
      {"child hidden", "AnimTestPowerUp", "Vanish", 0.1f,
       [](Object*, Object* c) { EXPECT_FALSE(c->ActiveSelf()); }},
      {"child shown again", "AnimTestPowerUp", "Vanish", 0.3f,
       [](Object*, Object* c) { EXPECT_TRUE(c->ActiveSelf()); }},
      {"child hidden again", "AnimTestPowerUp", "Vanish", 0.6f,
       [](Object*, Object* c) { EXPECT_FALSE(c->ActiveSelf()); }},
      {"vanish calls back near its end", "AnimTestPowerUp", "Vanish", 0.95f,
       [](Object* r, Object*) {
         // Comparing the whole list also catches an event that fires twice or a second one that
         // should not be there.
         EXPECT_EQ(r->GetComponent<Listener>()->calls,
                   (std::vector<std::string>{"onBecomeInvisible"}));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Object* root = MakeWithChild(c.controller);
    AnimatorOf(root)->Play(c.state);
    // One single step covers the whole time, so events and state changes along the way have to be
    // handled inside it.
    AnimatorOf(root)->Advance(c.time);
    c.check(root, Child(root));
  }
}

TEST_F(AnimatorVisualsTest, PositionTrackIsAnOffsetOnTopOfOtherMovement) {
  Object* root = MakeWithChild("AnimTestPowerUp");  // "Waiting" bobs the child 0.25 up and back
  Object* child = Child(root);
  AnimatorOf(root)->Advance(0.25f);
  EXPECT_NEAR(child->transform.LocalPosition().y, 0.125f, 1e-5);
  // Stands for other code moving the child between two animator steps. The animator must take off
  // its last offset and add the new one: y goes 0.125 - 0.125 + 0.25 = 0.25, while x keeps the
  // move, 1 + 1 = 2. Writing a fixed position would put x back to 1, and adding without taking off
  // would bring y to 0.375.
  child->transform.SetLocalPosition(child->transform.LocalPosition() + Vec3(1, 0, 0));
  AnimatorOf(root)->Advance(0.25f);
  EXPECT_NEAR(child->transform.LocalPosition().x, 2, 1e-5);
  EXPECT_NEAR(child->transform.LocalPosition().y, 0.25f, 1e-5);
  // One second in total, the end of the bob, so the offset is gone again.
  AnimatorOf(root)->Advance(0.5f);
  EXPECT_NEAR(child->transform.LocalPosition().y, 0, 1e-5);
}

TEST_F(AnimatorVisualsTest, ReplacedChildIsFoundAgain) {
  Object* root = MakeWithChild("AnimTestPowerUp");
  AnimatorOf(root)->Play("Collect");  // colours and scales the child "Sprite" over 0.3 s
  Frames(1);
  world->Destroy(Child(root));
  // A whole frame passes without the child, so the animator meets the gap before the replacement
  // appears.
  Frames(1);
  Object* replacement = world->CreateObject("Sprite", &root->transform);
  replacement->AddComponent<Visual>();
  Frames(1);  // 0.15 s in
  // The replacement was created with full colour and scale 1, so these values can only come from
  // the animator finding it by name. Three frames of 0.05 s make 0.15 s, half of Collect.
  EXPECT_NEAR(VisualOf(replacement)->color.a, 0.5f, 1e-4);
  EXPECT_NEAR(replacement->transform.LocalScale().x, 1.5f, 1e-4);
}

TEST_F(AnimatorVisualsTest, CrossFadeBlendsTracksWhileFramesSwitchAtOnce) {
  inline_ = engine::AnimatorController::Parse(R"({
    "parameters": { "go": "trigger" },
    "defaultState": "A",
    "states": {
      "A": { "frames": ["anim_test_idle_0"], "loop": true,
             "tracks": [ { "property": "alpha", "keys": [[0, 1]] },
                         { "property": "scale", "keys": [[0, 2]] } ] },
      "B": { "frames": ["anim_test_fire_0"], "length": 1, "loop": true,
             "tracks": [ { "property": "alpha", "keys": [[0, 0]] },
                         { "object": "Sprite", "property": "active", "keys": [[0, false]] } ] }
    },
    "transitions": [ { "from": "A", "to": "B", "when": "go", "fade": 0.4 } ]
  })",
                                              "fade.anim.json", "Fade");
  Object* root = MakeWithChild("AnimTestEffects");
  Animator* a = AnimatorOf(root);
  // Replaces the controller from Make before the first Advance, so playback begins in state A of
  // the inline one.
  a->controller = inline_.get();
  a->Advance(0.05f);
  a->SetTrigger("go");
  a->Advance(0.05f);
  ASSERT_EQ(a->CurrentStateName(), "B");
  EXPECT_EQ(VisualOf(root)->sprite, SpriteNamed("anim_test_fire_0"));
  // A sprite or an active flag has no halfway value, so both switch as the fade begins. The alpha
  // starts from A's value of 1.
  EXPECT_FALSE(Child(root)->ActiveSelf());
  EXPECT_FLOAT_EQ(VisualOf(root)->color.a, 1);
  // The fade takes 0.4 s, so each step of 0.1 s moves alpha a quarter of the way from 1 to 0. The
  // fifth step goes past the end and must stay at 0.
  const float expected[] = {0.75f, 0.5f, 0.25f, 0, 0};
  for (float alpha : expected) {
    a->Advance(0.1f);
    EXPECT_NEAR(VisualOf(root)->color.a, alpha, 1e-4);
  }
  EXPECT_EQ(root->transform.LocalScale().x, 2);  // B leaves the scale alone
}

// Shown by a track, it points the animator at another controller in the middle of a pose.
class SwitchesControllerOnEnable : public engine::Component {
 public:
  Animator* animator = nullptr;
  const engine::AnimatorController* next = nullptr;

 protected:
  void OnEnable() override {
    // The component may be enabled before the test has filled in its fields, and then it must do
    // nothing.
    if (!animator) return;
    // The controller is set before Play, because "Collect" exists in the new one and not in the
    // old.
    animator->controller = next;
    animator->Play("Collect");
  }
};

TEST_F(AnimatorVisualsTest, PoseStopsWhenAWriteChangesTheState) {
  inline_ = engine::AnimatorController::Parse(R"({
    "defaultState": "Show",
    "states": { "Show": { "length": 1, "tracks": [
      { "object": "Sprite", "property": "active", "keys": [[0, false], [0.5, true]] },
      { "object": "Sprite", "property": "alpha", "keys": [[0, 0], [1, 1]] } ] } }
  })",
                                              "show.anim.json", "Show");
  Object* root = MakeWithChild("AnimTestHero");
  Animator* a = AnimatorOf(root);
  a->controller = inline_.get();
  a->Advance(0.1f);  // hidden, alpha 0.1
  auto* switcher = Child(root)->AddComponent<SwitchesControllerOnEnable>();
  switcher->animator = a;
  switcher->next = &engine::AnimatorController::Get("AnimTestPowerUp");
  // At 0.6 s the active track turns true and enables the child, so OnEnable runs while the old
  // pose is still being written. If the pose went on, its alpha track would write 0.6 over the new
  // state.
  a->Advance(0.5f);  // shown: the switch happens inside that write
  EXPECT_EQ(a->CurrentStateName(), "Collect");
  // The old state's alpha track, after the active one, wrote nothing more; "Collect" starts
  // from full colour.
  EXPECT_FLOAT_EQ(VisualOf(Child(root))->color.a, 1);
  a->Advance(0.15f);
  EXPECT_NEAR(VisualOf(Child(root))->color.a, 0.5f, 1e-4);
}

TEST_F(AnimatorVisualsTest, MissingTargetsWarnOnceAndNothingBreaks) {
  Object* noChild = Make("AnimTestPowerUp");   // animates a child "Sprite" it lacks
  Object* bare = world->CreateObject("Bare");  // frames and an alpha track, no visual
  auto* a = bare->AddComponent<Animator>();
  a->controller = &engine::AnimatorController::Get("AnimTestHero");
  Object* bareFlash = world->CreateObject("BareFlash");
  bareFlash->AddComponent<Animator>()->controller =
      &engine::AnimatorController::Get("AnimTestEffects");
  Frames(5);
  // Collect animates the same missing child as the state before it, so the single warning expected
  // below has to hold across frames and across states.
  AnimatorOf(noChild)->Play("Collect");
  Frames(5);
  EXPECT_EQ(Logged(LogLevel::Warning, "animates a child 'Sprite' that does not exist"), 1);
  EXPECT_EQ(Logged(LogLevel::Warning, "needs a sprite renderer or image on 'Bare'"), 1);
  EXPECT_EQ(Logged(LogLevel::Warning,
                   "needs a colour (a sprite renderer, image or text) on "
                   "'BareFlash'"),
            1);
  // Without a visual the animator still keeps its state, so game code that reads the state name
  // goes on working.
  EXPECT_EQ(a->CurrentStateName(), "Player_Idle");
}

}  // namespace
}  // namespace animtest
