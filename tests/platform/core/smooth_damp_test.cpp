// The critically damped smoothing against values worked out by hand from its formula, one
// frame of 1/60 s each. With smoothing time T: w = 2 / T, x = w dt,
// e = 1 / (1 + x + 0.48 x^2 + 0.235 x^3); for T = 0.3: w = 6.6667, x = 0.11111, e = 0.894967.
#include <gtest/gtest.h>

#include <limits>

#include "platform/core/math.h"

namespace {

using engine::SmoothDamp;
using engine::Vec3;

constexpr float kFrame = 1.0f / 60;
constexpr float kUnbounded = std::numeric_limits<float>::infinity();

struct FloatCase {
  const char* what;
  float current, target, velocity, smoothTime, maxSpeed, dt;
  float wantOut, wantVelocity;
};

class SmoothDampFloat : public ::testing::TestWithParam<FloatCase> {};

TEST_P(SmoothDampFloat, MatchesTheHandWorkedStep) {
  const FloatCase& c = GetParam();
  float v = c.velocity;
  float out = SmoothDamp(c.current, c.target, v, c.smoothTime, c.maxSpeed, c.dt);
  EXPECT_NEAR(out, c.wantOut, 2e-5f * std::max(1.0f, std::fabs(c.wantOut))) << c.what;
  EXPECT_NEAR(v, c.wantVelocity, 2e-5f * std::max(1.0f, std::fabs(c.wantVelocity))) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SmoothDampFloat,
    ::testing::Values(
        // c = -10, k = (0 + w c) dt = -1.11111; v = (0 - w k) e; out = 10 + (c + k) e.
        FloatCase{"towards a target above", 0, 10, 0, 0.3f, kUnbounded, kFrame, 0.0559201f,
                  6.6293866f},
        FloatCase{"towards a target below", 10, 5, 0, 0.3f, kUnbounded, kFrame, 9.9720399f,
                  -3.3146933f},
        // T = 0.5: c is clamped to -(2 * 0.5) = -1, so the step aims at 1, not 10.
        FloatCase{"maximum speed clamps the change", 0, 10, 0, 0.5f, 2, kFrame, 0.0020610f,
                  0.2494847f},
        // The output would land past 10: it stops there and the velocity is dropped.
        FloatCase{"passing the target stops on it", 9.99f, 10, 5, 0.3f, kUnbounded, kFrame, 10, 0},
        FloatCase{"passing a target below stops on it", 5.01f, 5, -5, 0.3f, kUnbounded, kFrame, 5,
                  0},
        // T = 0 counts as 0.0001: w = 20000, x = 333.3, e = 1.1419e-7; nearly there at once.
        FloatCase{"zero smoothing time", 0, 10, 0, 0, kUnbounded, kFrame, 9.9996182f, 7.6126344f},
        // ...but with a maximum speed the change is clamped to 5 * 0.0001 per step.
        FloatCase{"zero smoothing time with a maximum speed", 0, 10, 0, 0, 5, kFrame, 0.0005f,
                  0.0003806f},
        FloatCase{"no time passes: nothing moves", 2, 10, 3, 0.3f, kUnbounded, 0, 2, 3}),
    [](const auto& info) {
      std::string name = info.param.what;
      for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

TEST(SmoothDampVector, ClampsTheLengthAndStopsOnTheTarget) {
  // |c| = 5 is clamped to 1 * 0.5, along (-0.6, -0.8): the step aims at (0.3, 0.4).
  Vec3 v;
  Vec3 out = SmoothDamp({0, 0, 0}, {3, 4, 0}, v, 0.5f, 1, kFrame);
  EXPECT_NEAR(out.x, 0.00061831f, 1e-7f);
  EXPECT_NEAR(out.y, 0.00082441f, 1e-7f);
  EXPECT_NEAR(v.x, 0.0748454f, 1e-6f);
  EXPECT_NEAR(v.y, 0.0997939f, 1e-6f);

  // Unbounded, the depth stays where it is: only x and y move.
  v = {};
  out = SmoothDamp({0, 0, -10}, {3, 4, -10}, v, 0.3f, kUnbounded, kFrame);
  EXPECT_NEAR(out.x, 0.0167760f, 1e-6f);
  EXPECT_NEAR(out.y, 0.0223680f, 1e-6f);
  EXPECT_FLOAT_EQ(out.z, -10);
  EXPECT_NEAR(v.x, 1.9888160f, 1e-5f);
  EXPECT_NEAR(v.y, 2.6517546f, 1e-5f);

  // Moving fast along the line to the target, the output lands beyond it: it stops there.
  v = {6, 8, 0};
  out = SmoothDamp({2.99f, 3.99f, 0}, {3, 4, 0}, v, 0.3f, kUnbounded, kFrame);
  EXPECT_EQ(out, Vec3(3, 4, 0));
  EXPECT_EQ(v, Vec3());
}

}  // namespace
