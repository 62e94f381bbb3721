// The screen effects that the arena attaches for polish.
#include <gtest/gtest.h>

#include <cmath>

#include "hud/post_processing_controller.h"
#include "platform/core/time.h"
#include "platform/render/components.h"
#include "platform/render/post_pass.h"
#include "test_support.h"

namespace {

using engine::Object;
using engine::Time;
using testing_support::RunFrames;

// Sets the real-time clock by hand and reads back what the controller wrote to the volume on the
// same object, so each expected value is half the sine of the clock.
TEST(ChromaticPulse, FollowsTheSineOfRealTime) {
  engine::World w;
  Object* o = w.CreateObject("Post");
  auto* volume = o->AddComponent<engine::PostVolume>();
  auto* pulse = o->AddComponent<Whirlboom::PostProcessingController>();
  pulse->pulseChromaticAbberation = true;
  struct Case {
    double t;
    float want;
    bool visible;
  } cases[] = {
      {engine::kPi / 2, 0.5f, true},
      {engine::kPi, 0, false},
      {3 * engine::kPi / 2, -0.5f, false},  // below zero: the pass shows no aberration
  };
  for (const Case& c : cases) {
    w.time().realTime = c.t;
    // A zero-length frame runs the update without moving the clock, so the sine is sampled at c.t
    // itself.
    w.RunFrame(0);
    const float intensity = volume->profile.chromaticAberration.intensity;
    EXPECT_NEAR(intensity, c.want, 1e-6f) << c.t;
    // The profile keeps the negative half of the wave, -0.5 at three quarters of a turn; only the
    // uniforms derived from it must show nothing.
    EXPECT_EQ(engine::PostUniformsOf(volume->profile).aberration > 0, c.visible) << c.t;
  }
  // Paused, the pulse goes on: it runs on real time.
  Time::SetTimeScale(0);
  w.time().realTime = engine::kPi / 2;
  // The frame's 0.1 s still reaches real time at scale 0, giving about 0.4975; a frozen clock
  // would leave 0.5, far outside the tolerance.
  w.RunFrame(0.1f);
  EXPECT_NEAR(volume->profile.chromaticAberration.intensity, 0.5f * std::sin(engine::kPi / 2 + 0.1),
              1e-6f);
  Time::SetTimeScale(1);
}

TEST(ChromaticPulse, SwitchedOffItNeverWritesTheIntensity) {
  engine::World w;
  Object* o = w.CreateObject("Post");
  auto* volume = o->AddComponent<engine::PostVolume>();
  volume->profile.chromaticAberration.intensity = 0.3f;
  // The pulse flag is left at its default, which must therefore be off.
  o->AddComponent<Whirlboom::PostProcessingController>();
  // A running pulse would be near its 0.5 peak here, well clear of the 0.3 set by hand.
  w.time().realTime = engine::kPi / 2;
  RunFrames(w, 10);
  EXPECT_FLOAT_EQ(volume->profile.chromaticAberration.intensity, 0.3f);
}

}  // namespace
