// Game time of the running world. Timers of the game run on scaled time unless they say
// otherwise; the physics runs 60 steps per real second, each step lasting 1/60 s times the
// time scale, and none at all at time scale 0.
#pragma once

namespace engine {

// Slack for comparing accumulated times, so that 30 frames of 1/60 s reach 0.5 s.
constexpr double kTimeEpsilon = 1e-6;
constexpr float kPhysicsBaseStep = 1.0f / 60.0f;
// A longer frame (a stall, a breakpoint) counts as this long, so nothing jumps across the arena.
constexpr float kMaxFrameTime = 0.1f;

struct TimeState {
  float deltaTime = 0;          // scaled frame time
  float unscaledDeltaTime = 0;  // real frame time (clamped)
  float timeScale = 1;
  double scaledTime = 0;     // scaled seconds since start
  double realTime = 0;       // unscaled seconds since start
  long long frameCount = 0;  // 1 in the first frame
};

class Time {
 public:
  static float DeltaTime();
  static float UnscaledDeltaTime();
  // Length of one physics step in game time: 1/60 s times the time scale.
  static float PhysicsStepLength();
  static float TimeScale();
  static void SetTimeScale(float scale);
  static double ScaledTime();
  static double RealtimeSinceStartup();
  static long long FrameCount();
  // Frames a second the desktop loop paces itself to (60 unless the game asks otherwise);
  // 0 or less means as fast as the display allows. Process-wide, not per world.
  static int TargetFrameRate();
  static void SetTargetFrameRate(int framesPerSecond);
};

}  // namespace engine
