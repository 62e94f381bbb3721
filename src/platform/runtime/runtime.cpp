#include "platform/runtime/runtime.h"

#include <chrono>
#include <cmath>
#include <csignal>

#include "platform/audio/audio_system.h"
#include "platform/core/random.h"
#include "platform/data/assets.h"
#include "platform/data/loader.h"
#include "platform/runtime/input_script.h"
#include "platform/storage/settings.h"

namespace engine {
namespace {

volatile std::sig_atomic_t g_quit = 0;

// Taken before any other static of the program is built (component registrations included).
#if defined(__GNUC__)
__attribute__((init_priority(101)))
#endif
const std::chrono::steady_clock::time_point g_processStart = std::chrono::steady_clock::now();

void OnSignal(int) {
  g_quit = 1;
}

// One decimal is all a start-up figure needs.
float Milliseconds(double ms) {
  return static_cast<float>(std::round(ms * 10) / 10);
}

}  // namespace

Runtime::Runtime(RunOptions options) : options_(std::move(options)) {}
Runtime::~Runtime() = default;

void Runtime::RequestQuit() {
  g_quit = 1;
}
bool Runtime::QuitRequested() {
  return g_quit != 0;
}

double Runtime::MillisecondsSinceProcessStart() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() -
                                                   g_processStart)
      .count();
}

int Runtime::Start() {
  g_quit = 0;
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  Log::SetMinLevel(options_.logLevel);
  if (options_.seed)
    Random::Seed(*options_.seed);
  else
    Random::SeedFromEntropy();
  // Extra data folders are searched before the game's own, so they can add or replace files.
  for (const std::string& dir : options_.assetDirs) Assets::AddRoot(dir);
  Settings::SetFolder(options_.dataDir.empty() ? Settings::DefaultFolder() : options_.dataDir);

  AudioSystem::SetDeviceAllowed(!options_.headless);
  AudioSystem::SetOpenAfterFirstFrame(true);  // the first picture does not wait for it
  world_ = std::make_unique<World>();
  InstallSceneLoading(*world_);
  for (auto& h : onWorldCreated) h(*this);

  if (!options_.inputFile.empty()) {
    std::vector<ScriptEvent> events;
    std::string error;
    if (!LoadInputScript(options_.inputFile, &events, &error)) {
      Log::Error(error);
      return 2;
    }
    world_->AddService(std::make_unique<ScriptedInput>(std::move(events)));
  }

  std::string scene = options_.scene;
  if (scene.empty()) {
    if (world_->BuildList().empty()) {
      Log::Error("No scene to open: the build list is empty and no --scene was given");
      return 1;
    }
    scene = world_->BuildList().front();
  }
  if (!world_->LoadSceneNow(scene)) return 1;
  sceneReadyMs_ = MillisecondsSinceProcessStart();
  started_ = true;
  for (auto& h : onStarted) h(*this);
  return 0;
}

bool Runtime::LimitReached() const {
  const TimeState& t = world_->time();
  if (options_.frames && t.frameCount >= *options_.frames) return true;
  if (options_.seconds && t.realTime + 1e-9 >= *options_.seconds) return true;
  return false;
}

bool Runtime::Frame() {
  if (!started_ || g_quit || LimitReached()) return false;
  for (auto& h : beforeFrame) h(*this);
  float dt = kPhysicsBaseStep;
  if (options_.fixedDt)
    dt = *options_.fixedDt;
  else if (frameClock)
    dt = frameClock();
  world_->RunFrame(dt);
  for (auto& h : afterFrame) h(*this);
  if (options_.timings && world_->time().frameCount == 1)
    Log::Info(
        Format("Start-up: the first frame was done {0} ms after the process started "
               "(its scene was ready at {1} ms)",
               Milliseconds(MillisecondsSinceProcessStart()), Milliseconds(sceneReadyMs_)));
  return !(g_quit || LimitReached());
}

int Runtime::Run() {
  int code = Start();
  if (code != 0) return code;
  while (Frame()) {
  }
  for (auto& h : onExit) h(*this);
  return 0;
}

}  // namespace engine
