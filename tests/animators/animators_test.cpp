// The small animators that scenes attach for polish.
#include <gtest/gtest.h>

#include <cmath>

#include "animators/animation_start_randomizer.h"
#include "animators/auto_destroy_delay.h"
#include "animators/lerp_boomerang.h"
#include "animators/rotate_animation.h"
#include "animators/set_animator_variable.h"
#include "platform/animation/animator.h"
#include "platform/animation/controller.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/render/components.h"
#include "test_support.h"

namespace {

using engine::Object;
using engine::Time;
using engine::Vec3;
using testing_support::RunFrames;

constexpr float kSixteenth = 1.0f / 16;  // exact in binary, so legs end on a frame

TEST(RotateAnimation, TurnsAtItsSpeedOnScaledTime) {
  struct Case {
    float speed, timeScale, wantAfterOneSecond;
  } cases[] = {
      {100, 1, 100},
      {-90, 1, -90},  // a negative speed turns clockwise
      {100, 0.5f, 50},
      {100, 0, 0},
  };
  // Sixteen frames of 1/16 s make one real second, so the wanted angle is speed times time scale:
  // 100 at half speed gives 50.
  for (const Case& c : cases) {
    engine::World w;
    Object* o = w.CreateObject("Deco");
    o->AddComponent<Whirlboom::RotateAnimation>()->angluarSpeed = c.speed;
    Time::SetTimeScale(c.timeScale);
    RunFrames(w, 16, kSixteenth);
    EXPECT_NEAR(o->transform.Rotation(), c.wantAfterOneSecond, 1e-3f)
        << c.speed << " " << c.timeScale;
    // The time scale is global, so it goes back to 1 before the next case or test.
    Time::SetTimeScale(1);
  }
}

// A world with one object at height 5 and a boomerang on it, so that a test states only the two
// offsets and the leg time.
struct Boomerang {
  engine::World w;
  Object* o = w.CreateObject("Bouncer");
  _local::Scripts::LerpBoomerang* lerp = nullptr;

  // The object is placed and the component filled in before it is added, because adding it fixes
  // the end points: the tests read them before any frame has run.
  Boomerang(Vec3 a, Vec3 b, float loopSeconds) {
    o->transform.SetPosition({0, 5, 0});
    auto l = std::make_unique<_local::Scripts::LerpBoomerang>();
    l->positionADelta = a;
    l->positionBDelta = b;
    l->loopSeconds = loopSeconds;
    lerp = static_cast<_local::Scripts::LerpBoomerang*>(o->AddComponent(std::move(l)));
  }
  float X() const { return o->transform.Position().x; }
};

TEST(LerpBoomerang, RunsFromBToAThenBackInLegsOfLoopSeconds) {
  // 0.25 s over frames of 1/16 s is four frames, and the ends are 2 apart, so each frame moves x
  // by 0.5.
  Boomerang b({-1, 0, 0}, {1, 0, 0}, 0.25f);  // four frames a leg
  EXPECT_EQ(b.lerp->positionA, Vec3(-1, 5, 0));
  EXPECT_EQ(b.lerp->positionB, Vec3(1, 5, 0));
  // The run starts at B, x = 1: four frames down to -1, four back up to 1, and the ninth begins
  // the next leg.
  const float want[] = {0.5f, 0, -0.5f, -1, -0.5f, 0, 0.5f, 1, 0.5f};
  for (float x : want) {
    RunFrames(b.w, 1, kSixteenth);
    EXPECT_FLOAT_EQ(b.X(), x) << b.w.time().frameCount;
    EXPECT_FLOAT_EQ(b.o->transform.Position().y, 5);
  }
  // Moving the parent afterwards does not move the end points: they are fixed at wake.
  Object* parent = b.w.CreateObject("Parent");
  b.o->transform.SetParent(&parent->transform);
  parent->transform.SetPosition({10, 0, 0});
  // The ninth frame left x at 0.5, so three more give 0, -0.5 and -1, unaffected by the parent at
  // 10.
  RunFrames(b.w, 3, kSixteenth);
  EXPECT_FLOAT_EQ(b.X(), -1);
}

TEST(LerpBoomerang, ALoopTimeOfZeroOrLessAlternatesEndsEveryFrame) {
  // Dividing elapsed time by a leg of 0 could give NaN, hence the check below; the negative time
  // must behave like zero.
  for (float loop : {0.0f, -2.0f}) {
    Boomerang b({-1, 0, 0}, {1, 0, 0}, loop);
    for (float x : {-1.0f, 1.0f, -1.0f, 1.0f}) {
      RunFrames(b.w, 1, kSixteenth);
      EXPECT_FLOAT_EQ(b.X(), x) << loop;
      EXPECT_FALSE(std::isnan(b.X()));
    }
  }
  // Equal ends must hold the object still; 40 frames are 2.5 s, more than two whole legs.
  Boomerang still({0, 0, 0}, {0, 0, 0}, 1);
  RunFrames(still.w, 40, kSixteenth);
  EXPECT_EQ(still.o->transform.Position(), Vec3(0, 5, 0));
}

TEST(AnimationStartRandomizer, CopiesRunOutOfStepWhereverItIsListed) {
  for (bool randomizerFirst : {false, true}) {
    // Seeding again in each round gives both component orders the same random sequence and makes
    // the result repeatable.
    engine::Random::Seed(5);
    engine::World w;
    std::vector<engine::Animator*> animators;
    for (int i = 0; i < 4; ++i) {
      Object* o = w.CreateObject("Copy");
      // The randomizer goes on before the animator in one round and after it in the other, so it
      // cannot rely on finding the animator already there.
      if (randomizerFirst) o->AddComponent<pro::lumenkit::Animation::AnimationStartRandomizer>();
      auto a = std::make_unique<engine::Animator>();
      a->controller = &engine::AnimatorController::Get("BodyCount");  // Idle loops over 1 s
      animators.push_back(static_cast<engine::Animator*>(o->AddComponent(std::move(a))));
      if (!randomizerFirst) o->AddComponent<pro::lumenkit::Animation::AnimationStartRandomizer>();
    }
    // A frame of zero length gets the components going without moving the animation on, so the
    // times read below are the start offsets.
    RunFrames(w, 1, 0);
    std::vector<float> times;
    for (engine::Animator* a : animators) {
      EXPECT_EQ(a->CurrentStateName(), "Idle");
      times.push_back(a->NormalizedTime());
      EXPECT_GE(times.back(), 0);
      EXPECT_LE(times.back(), 1);
    }
    // After sorting, last minus first is the widest gap between copies.
    std::sort(times.begin(), times.end());
    EXPECT_LT(std::unique(times.begin(), times.end()) - times.begin(), 5);
    EXPECT_GT(times.back() - times.front(), 0.05f) << randomizerFirst;
  }
}

TEST(SetAnimatorVariable, SetsTheFloatOnceAtStart) {
  engine::World w;
  Object* o = w.CreateObject("Torch");
  o->AddComponent<engine::SpriteRenderer>();
  auto a = std::make_unique<engine::Animator>();
  a->controller = &engine::AnimatorController::Get("Torch");
  auto* animator = static_cast<engine::Animator*>(o->AddComponent(std::move(a)));
  auto s = std::make_unique<Whirlboom::SetAnimatorVariable>();
  s->floatVarName = "variant";
  s->floatVarValue = 1;
  o->AddComponent(std::move(s));
  RunFrames(w, 2);
  EXPECT_FLOAT_EQ(animator->GetFloat("variant"), 1);
  // The state shows that the controller acted on the value, not merely that it was stored.
  EXPECT_EQ(animator->CurrentStateName(), "Lively");
  animator->SetFloat("variant", 0);  // set once: nothing writes it again
  RunFrames(w, 2);
  EXPECT_FLOAT_EQ(animator->GetFloat("variant"), 0);
}

TEST(AutoDestroyDelay, RemovesItsObjectFiveSecondsAfterStartByDefault) {
  engine::World w;
  Object* o = w.CreateObject("Effect");
  o->AddComponent<lumenkit::utils::AutoDestroyDelay>();
  // The reference turns false once its object is destroyed, where a raw pointer would dangle.
  engine::Ref<Object> ref(o);
  RunFrames(w, 80, kSixteenth);  // started in the first frame: due at 5 s + 1/16
  EXPECT_TRUE(ref);
  // Frame 81 brings the time to 5.0625 s, which is when the object is due.
  RunFrames(w, 1, kSixteenth);
  EXPECT_FALSE(ref);
}

}  // namespace
