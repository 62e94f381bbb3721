/*
 * Forwards to the clock of the current world, which must exist for every call here except the two
 * for the target frame rate.
 */
#include "platform/core/time.h"

#include <algorithm>

#include "platform/core/world.h"

namespace engine {

float Time::DeltaTime() {
  return World::Current()->time().deltaTime;
}
float Time::UnscaledDeltaTime() {
  return World::Current()->time().unscaledDeltaTime;
}
float Time::PhysicsStepLength() {
  // At time scale 0.5 a step lasts 1/120 s of game time.
  return kPhysicsBaseStep * World::Current()->time().timeScale;
}
float Time::TimeScale() {
  return World::Current()->time().timeScale;
}
void Time::SetTimeScale(float scale) {
  // A negative scale is stored as 0, which stops scaled time.
  World::Current()->time().timeScale = std::max(0.0f, scale);
}
double Time::ScaledTime() {
  return World::Current()->time().scaledTime;
}
double Time::RealtimeSinceStartup() {
  return World::Current()->time().realTime;
}
long long Time::FrameCount() {
  return World::Current()->time().frameCount;
}
namespace {
int g_targetFrameRate = 60;
}
int Time::TargetFrameRate() {
  return g_targetFrameRate;
}
void Time::SetTargetFrameRate(int framesPerSecond) {
  g_targetFrameRate = framesPerSecond;
}

}  // namespace engine
