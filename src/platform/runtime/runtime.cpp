#include "platform/runtime/runtime.h"

#include <chrono>
#include <cmath>
#include <csignal>

#include "platform/audio/audio_system.h"
#include "platform/core/random.h"
#include "platform/data/assets.h"
#include "platform/data/loader.h"
#include "platform/input/input_script.h"
#include "platform/physics/collision_layers.h"
#include "platform/render/sorting_layers.h"
#include "platform/services/application.h"
#include "platform/services/services_runtime.h"
#include "platform/services/url_opener.h"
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
  failed_ = false;
  errorsAtStart_ = Log::ErrorCount();
  badDataAtStart_ = Log::BadDataCount();
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  Log::SetMinLevel(options_.logLevel);
  if (options_.seed)
    Random::Seed(*options_.seed);
  else
    Random::SeedFromEntropy();
  // Extra data folders are searched before the game's own, so they can add or replace files.
  for (const std::string& dir : options_.assetDirs) Assets::AddRoot(dir);
  std::string dataDir = options_.dataDir;
  if (dataDir.empty()) {
    std::string why;
    dataDir = Settings::DefaultFolder(&why);
    // Playing on is fine; losing the progress without a word is not.
    if (dataDir.empty())
      Log::Error(
          Format("There is no folder for the stored settings ({0}): progress will not "
                 "be saved; give one with --data-dir DIR",
                 why.empty() ? "the system names none" : why));
  }
  Settings::SetFolder(dataDir);
  ServicesRuntime::SetDataDir(options_.dataDir);

  AudioSystem::SetDeviceAllowed(!options_.headless);
  Application::SetDebugToolsRequested(options_.debug);
  // A headless run (tests, the bot, scripted runs) never starts a browser.
  if (options_.headless)
    UrlOpener::SetHandler([](std::string_view url) {
      Log::Info(Format("Would open {0}", url));
      return true;
    });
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
    world_->AddService(std::make_unique<ScriptedInput>(std::move(events), [this] { FailRun(); }));
  }

  // The shared data files are read now, so that a damaged one is bad data at the start, like
  // a damaged scene, whether or not anything is drawn.
  SortingLayers::Game();
  CollisionLayers::Game();
  if (BadDataMet()) return 2;
  std::string scene = options_.scene;
  if (scene.empty()) {
    if (world_->BuildList().empty()) {
      Log::Error("No scene to open: the build list is empty and no --scene was given");
      return 1;
    }
    scene = world_->BuildList().front();
  }
  if (!world_->LoadSceneNow(scene)) {
    // A scene that is there but does not load has bad data, like a bad input file.
    bool exists = true;
    try {
      exists = !Assets::Find("scenes", scene, ".scene.json").empty();
    } catch (const std::exception&) {
      // Two files of that name: bad data as well.
    }
    return exists ? 2 : 1;
  }
  if (BadDataMet()) return 2;
  sceneReadyMs_ = MillisecondsSinceProcessStart();
  started_ = true;
  for (auto& h : onStarted) h(*this);
  return 0;
}

bool Runtime::LimitReached() const {
  const TimeState& t = world_->time();
  if (options_.frames && t.frameCount >= *options_.frames) return true;
  // Summed steps can land just under the limit: ten steps of 0.1 in double make
  // 0.9999999999999999, which without the margin would cost one more frame at a limit of 1.
  if (options_.seconds && t.realTime + 1e-9 >= *options_.seconds) return true;
  return false;
}

bool Runtime::Frame() {
  if (!started_ || g_quit || LimitReached() || BadDataMet()) return false;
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
  return !(g_quit || LimitReached() || BadDataMet());
}

bool Runtime::BadDataMet() const {
  return Log::BadDataCount() > badDataAtStart_;
}

int Runtime::Run() {
  int code = Start();
  if (code != 0) return code;
  while (Frame()) {
  }
  return Finish();
}

int Runtime::Finish() {
  if (finished_ || !started_) return exitCode_;
  finished_ = true;
  for (auto& h : onExit) h(*this);
  Settings::Flush();
  if (BadDataMet()) return exitCode_ = 2;
  if (failed_) return exitCode_ = 1;
  const long long errors = Log::ErrorCount() - errorsAtStart_;
  if (options_.failOnError && errors > 0) {
    Log::Error(Format("Failing the run: it logged {0} error {1} (--fail-on-error)", errors,
                      errors == 1 ? "line" : "lines"));
    return exitCode_ = 1;
  }
  return exitCode_ = 0;
}

}  // namespace engine
