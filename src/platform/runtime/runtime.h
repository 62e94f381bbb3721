// The game's run loop, shared by the window and the headless runs: options, the world,
// stored settings, scripted input, the frame loop with its limits, and hooks through which
// the rest of the program (window, bot, summary) joins in.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/world.h"

namespace engine {

struct ScreenshotRequest {
  std::string path;
  long long frame = -1;  // -1: the last frame of the run
};

// How the bot plays: as a practised player, or as someone on a first try.
enum class BotSkill { Expert, Novice };

struct RunOptions {
  bool headless = false;
  std::string scene;  // empty: the first scene of the build list
  std::optional<std::uint64_t> seed;
  std::optional<long long> frames;
  std::optional<double> seconds;
  std::optional<float> fixedDt;
  std::string inputFile;
  std::string recordInputFile;  // writes the pointer's presses and releases as an input script
  std::string dataDir;
  std::vector<std::string> assetDirs;  // searched before the game's own data
  LogLevel logLevel = LogLevel::Info;
  std::vector<ScreenshotRequest> screenshots;
  // Window (or hidden picture) size in pixels; 0 keeps the default. The game draws into the
  // largest 9:16 part of it.
  int width = 0;
  int height = 0;
  bool bot = false;
  BotSkill botSkill = BotSkill::Expert;
  int runs = 0;               // with the bot: quit once this many runs have ended (0: play on)
  std::string replayGifFile;  // at exit, the replay of the latest death as a GIF
  // A headless run draws the screen recorder's frames only when they are wanted (a GIF at
  // exit, or this); otherwise it keeps the clip's frames without pictures.
  bool clipPictures = false;
  bool summary = false;
  bool debug = false;        // development tools in any build (debug-only objects, cheats)
  bool failOnError = false;  // a run that logged an error line exits with code 1
  bool timings = false;      // logs how long the start took, and the input latency at exit
};

class Runtime {
 public:
  explicit Runtime(RunOptions options);
  ~Runtime();

  // Sets everything up and loads the first scene; returns an exit code other than 0 when
  // the run cannot start (2: a bad input file or bad scene data, 1: no such scene).
  int Start();
  // Runs one frame; false when the run is over.
  bool Frame();
  // Start, frames until a limit or a quit request, then the exit hooks. Returns the exit
  // code: 2 when bad data was met (Log::BadData: the run stops there), 1 when the run failed
  // (FailRun, or an error line under failOnError).
  int Run();
  // Marks the run as failed without stopping it: something it was asked for did not happen
  // (a screenshot, a scripted click).
  void FailRun() { failed_ = true; }
  bool Failed() const { return failed_; }
  // Runs the exit hooks, once, after the last frame (for loops that call Frame themselves),
  // and returns the run's exit code as Run does.
  int Finish();

  World& world() { return *world_; }
  const RunOptions& options() const { return options_; }
  // True in the frame after which the run stops (a limit reached or a quit asked for).
  bool LastFrame() const { return QuitRequested() || LimitReached() || BadDataMet(); }
  // Asks the loop to stop after the current frame.
  static void RequestQuit();
  static bool QuitRequested();
  // Milliseconds since the process started (its static initialisation, before main).
  static double MillisecondsSinceProcessStart();

  // Hooks: once the world exists (before any service or scene: services that must poll
  // first go here), after the first scene loaded, before each frame, after each frame, at
  // the end.
  std::vector<std::function<void(Runtime&)>> onWorldCreated, onStarted, beforeFrame, afterFrame,
      onExit;
  // Measures the real frame time when no fixed frame time is set (the window sets it).
  std::function<float()> frameClock;

 private:
  bool LimitReached() const;
  bool BadDataMet() const;
  RunOptions options_;
  double sceneReadyMs_ = 0;
  std::unique_ptr<World> world_;
  bool started_ = false;
  bool failed_ = false;
  long long errorsAtStart_ = 0, badDataAtStart_ = 0;
  bool finished_ = false;
  int exitCode_ = 0;
};

}  // namespace engine
