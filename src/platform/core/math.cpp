/*
 * Eases a float or a Vec3 towards a target, one step per call; velocity carries the motion between
 * calls, so the caller must pass the same variable back.
 */
#include "platform/core/math.h"

#include <limits>

namespace engine {

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                 float dt) {
  float t = std::max(0.0001f, smoothTime);
  float w = 2.0f / t;
  float x = w * dt;
  // Approximates exp(-x) without calling it: x = 0.2 gives 1 / 1.22108, about 0.819.
  float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  float c = current - target;
  float maxChange = maxSpeed * t;
  c = std::clamp(c, -maxChange, maxChange);
  float effectiveTarget = current - c;
  float k = (velocity + w * c) * dt;
  velocity = (velocity - w * k) * e;
  float out = effectiveTarget + (c + k) * e;
  // Going from 0 to 10, an out of 10.2 makes both tests true, so the step snaps to 10 instead of
  // overshooting.
  if ((target > current) == (out > target)) {
    out = target;
    velocity = 0;
  }
  return out;
}

Vec3 SmoothDamp(Vec3 current, Vec3 target, Vec3& velocity, float smoothTime, float maxSpeed,
                float dt) {
  float t = std::max(0.0001f, smoothTime);
  float w = 2.0f / t;
  float x = w * dt;
  float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  Vec3 c = current - target;
  float maxChange = maxSpeed * t;
  float len = c.Length();
  // Scales the whole offset, keeping its direction where a per-axis clamp would bend it.
  if (len > maxChange && len > 0) c = c * (maxChange / len);
  Vec3 effectiveTarget = current - c;
  Vec3 k = (velocity + c * w) * dt;
  velocity = (velocity - k * w) * e;
  Vec3 out = effectiveTarget + (c + k) * e;
  if (Vec3::Dot(target - current, out - target) > 0) {
    out = target;
    velocity = {};
  }
  return out;
}

}  // namespace engine
