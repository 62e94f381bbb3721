#include "platform/backend/backend.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <thread>

#include "platform/backend/gl_window.h"
#include "platform/backend/pointer_input.h"
#include "platform/backend/screenshot.h"
#include "platform/core/time.h"
#include "platform/render/renderer.h"

namespace engine {
namespace {

// The display's refresh rate; WB_DISPLAY_REFRESH=<hz> pretends another one (to try the pacing
// for fast displays on any machine).
int RefreshRateOf(SDL_Window* window) {
  if (const char* fake = std::getenv("WB_DISPLAY_REFRESH")) {
    const int hz = std::atoi(fake);
    if (hz >= 30 && hz <= 480) return hz;
  }
  SDL_DisplayMode mode;
  if (SDL_GetWindowDisplayMode(window, &mode) == 0 && mode.refresh_rate >= 30)
    return std::min(mode.refresh_rate, 480);
  return 60;
}

struct Backend {
  std::shared_ptr<GlWindow> window;
  std::unique_ptr<Renderer> unplaced;  // until the world exists
  Renderer* renderer = nullptr;        // then owned by the world
  long long presented = 0;
  Uint64 lastClock = 0;
  int refreshRate = 60;
  std::vector<ScreenshotRequest> shots;
  std::vector<bool> taken;

  // Pacing: the frame rate asked for, the swap interval chosen for it, the next frame's start.
  int pacedFor = -1;
  int swapInterval = 1;
  Uint64 period = 0;  // performance-counter ticks of one frame
  Uint64 nextFrame = 0;

  // Latency: when this frame's input was read (and the oldest release waiting in it).
  Uint64 polledAt = 0;
  Uint32 releaseTicks = 0;
  bool releaseSeen = false;
  double latencySum = 0, latencyMax = 0;
  double eventLatencySum = 0, eventLatencyMax = 0;
  int latencyCount = 0, eventLatencyCount = 0;

  // The display takes what it can show: every `k`th refresh when it refreshes k times as fast
  // as the game runs (120 Hz plays at 60), else every refresh with the pacing below.
  void ChoosePacing() {
    const int target = Time::TargetFrameRate();
    if (target == pacedFor) return;
    pacedFor = target;
    const int rate = target > 0 ? std::min(target, refreshRate) : refreshRate;
    int interval = rate > 0 && refreshRate % rate == 0 ? refreshRate / rate : 1;
    if (interval > 1 && !window->SetSwapInterval(interval)) interval = 1;
    if (interval == 1) window->SetSwapInterval(1);
    swapInterval = interval;
    period = SDL_GetPerformanceFrequency() / static_cast<Uint64>(std::max(rate, 1));
    nextFrame = 0;
  }

  // Before the frame reads its input: waits for the frame's time. A swap that waited for the
  // display has already taken it and this waits for nothing; where the swap does not wait (no
  // vsync, a refresh rate that is no multiple of the frame rate) this keeps the rate.
  void Pace() {
    ChoosePacing();
    const Uint64 freq = SDL_GetPerformanceFrequency();
    Uint64 now = SDL_GetPerformanceCounter();
    if (nextFrame && now < nextFrame) {
      const Uint64 left = nextFrame - now;
      if (left * 1000 > freq) SDL_Delay(static_cast<Uint32>(left * 1000 / freq - 1));
      // The last fraction of a millisecond: sleeps overshoot by more than that.
      while ((now = SDL_GetPerformanceCounter()) < nextFrame) std::this_thread::yield();
    }
    // A frame that came late starts the count again rather than hurrying the ones after it.
    nextFrame = nextFrame && now < nextFrame + period ? nextFrame + period : now + period;
    polledAt = now;
    // The oldest release waiting to be read this frame, for the latency figure.
    SDL_PumpEvents();
    SDL_Event events[16];
    releaseSeen = false;
    for (Uint32 type : {SDL_MOUSEBUTTONUP, SDL_FINGERUP, SDL_KEYUP}) {
      const int n = SDL_PeepEvents(events, 16, SDL_PEEKEVENT, type, type);
      for (int i = 0; i < n; ++i)
        if (!releaseSeen || events[i].common.timestamp < releaseTicks) {
          releaseTicks = events[i].common.timestamp;
          releaseSeen = true;
        }
    }
  }

  // Right after the frame is drawn: the picture goes to the screen at once.
  void Present(const World& world) {
    if (!renderer || renderer->FramesDrawn() == presented) return;
    presented = renderer->FramesDrawn();
    window->Swap();
    if (!world.time().frameCount || !polledAt) return;
    const PointerState& p = const_cast<World&>(world).pointer();
    if (!p.releasedThisFrame) return;
    const double ms = static_cast<double>(SDL_GetPerformanceCounter() - polledAt) * 1000.0 /
                      static_cast<double>(SDL_GetPerformanceFrequency());
    latencySum += ms;
    latencyMax = std::max(latencyMax, ms);
    ++latencyCount;
    if (releaseSeen) {
      const double fromEvent = static_cast<double>(SDL_GetTicks() - releaseTicks);
      eventLatencySum += fromEvent;
      eventLatencyMax = std::max(eventLatencyMax, fromEvent);
      ++eventLatencyCount;
    }
  }

  void LogTimings() const {
    const int rate = pacedFor > 0 ? std::min(pacedFor, refreshRate) : refreshRate;
    if (swapInterval == 1)
      Log::Info("Frame pacing: {0} frames a second on a {1} Hz display (a frame every refresh)",
                rate, refreshRate);
    else
      Log::Info(
          "Frame pacing: {0} frames a second on a {1} Hz display (a frame every {2} refreshes)",
          rate, refreshRate, swapInterval);
    if (latencyCount == 0) return;
    Log::Info(
        "Release to swap: {0} ms on average, {1} ms at most, over {2} releases (from the frame's "
        "input poll)",
        Rounded(latencySum / latencyCount), Rounded(latencyMax), latencyCount);
    if (eventLatencyCount > 0)
      Log::Info(
          "Release to swap: {0} ms on average, {1} ms at most, over {2} releases (from the "
          "release itself)",
          Rounded(eventLatencySum / eventLatencyCount), Rounded(eventLatencyMax),
          eventLatencyCount);
  }

  static float Rounded(double ms) { return static_cast<float>(std::round(ms * 10) / 10); }

  float FrameTime() {
    const Uint64 now = SDL_GetPerformanceCounter();
    const Uint64 last = lastClock;
    lastClock = now;
    // The first call has no earlier reading to subtract, so it reports a nominal sixtieth of a
    // second.
    if (!last) return 1.0f / 60.0f;
    return static_cast<float>(static_cast<double>(now - last) / SDL_GetPerformanceFrequency());
  }

  // False, after logging why, when no picture was written.
  bool Shoot(const ScreenshotRequest& shot, long long frame) {
    Pixmap picture;
    std::string error;
    if (!renderer || !renderer->ReadPicture(&picture)) {
      Log::Error(Format("Screenshot {0}: no picture was drawn in frame {1}", shot.path, frame));
      return false;
    }
    if (!WritePng(picture, shot.path, &error)) {
      Log::Error("Screenshot " + error);
      return false;
    }
    Log::Info(Format("Screenshot of frame {0} written to {1}", frame, shot.path));
    return true;
  }
};

WindowOptions WindowFor(const RunOptions& options) {
  WindowOptions wo;
  wo.visible = !options.headless;
  wo.vsync = wo.visible;
  if (options.width > 0 && options.height > 0) {
    wo.width = options.width;
    wo.height = options.height;
  }
  return wo;
}

// A headless run draws nothing until a picture reader (a screen recorder) asks for pictures;
// then this makes a hidden picture and a renderer that draws only the frames readers take.
class OffscreenOnDemand : public RendererOnDemand {
 public:
  explicit OffscreenOnDemand(WindowOptions options) : options_(std::move(options)) {}

  void PollInput() override {
    World* world = World::Current();
    if (tried_ || !world) return;
    bool wanted = false;
    world->ForEachService([&](Service& s) {
      if (auto* r = dynamic_cast<PictureReader*>(&s)) wanted = wanted || r->WantsPictures();
    });
    if (!wanted) return;
    tried_ = true;
    std::string error;
    std::shared_ptr<GlWindow> window = GlWindow::Create(options_, &error);
    RendererOptions ro;
    ro.drawOnlyForReaders = true;
    std::unique_ptr<Renderer> renderer = window ? Renderer::Create(window, &error, ro) : nullptr;
    if (!renderer) {
      Log::Warning("The screen recorder records nothing in this headless run: " + error);
      return;
    }
    Log::Info("Drawing offscreen for the screen recorder");
    world->AddService(std::move(renderer));
  }

 private:
  WindowOptions options_;
  bool tried_ = false;
};

}  // namespace

bool InstallBackend(Runtime& runtime) {
  const RunOptions& options = runtime.options();
  if (options.headless && options.screenshots.empty()) {
    // Without a picture to keep, the recorder counts its frames and nothing is drawn.
    if (options.clipPictures || !options.replayGifFile.empty())
      runtime.onStarted.push_back([](Runtime& rt) {
        rt.world().AddService(std::make_unique<OffscreenOnDemand>(WindowFor(rt.options())));
      });
    return true;
  }
  Log::SetMinLevel(options.logLevel);

  auto b = std::make_shared<Backend>();
  const WindowOptions wo = WindowFor(options);
  std::string error;
  b->window = GlWindow::Create(wo, &error);
  if (!b->window) {
    Log::Error("Cannot draw: " + error);
    return false;
  }
  const double rendererFrom = Runtime::MillisecondsSinceProcessStart();
  b->unplaced = Renderer::Create(b->window, &error);
  if (!b->unplaced) {
    Log::Error("Cannot draw: " + error);
    return false;
  }
  if (options.timings) {
    const double ready = Runtime::MillisecondsSinceProcessStart();
    const GlWindow::OpeningTimes& t = b->window->Opening();
    Log::Info("Start-up: the window and its renderer were ready {0} ms after the process started",
              Backend::Rounded(ready));
    // What is the driver's and what is ours; the first frame's own line follows it.
    Log::Info(
        "Start-up: video {0} ms, the window {1} ms, its GL context {2} ms, the renderer {3} ms",
        Backend::Rounded(t.video), Backend::Rounded(t.window), Backend::Rounded(t.context),
        Backend::Rounded(ready - rendererFrom));
  }
  b->refreshRate = RefreshRateOf(b->window->Handle());
  b->shots = options.screenshots;
  b->taken.assign(b->shots.size(), false);

  runtime.onWorldCreated.push_back([b](Runtime& rt) {
    // Input first, so that the pointer is fed before any other service polls.
    if (b->window->Visible()) rt.world().AddService(std::make_unique<SdlInput>(b->window));
    b->renderer = b->unplaced.get();
    rt.world().AddService(std::move(b->unplaced));
  });
  if (b->window->Visible()) {
#ifndef __EMSCRIPTEN__  // a browser presents and paces each animation frame itself
    runtime.beforeFrame.push_back([b](Runtime&) { b->Pace(); });
#endif
    runtime.frameClock = [b] { return b->FrameTime(); };
  }
  if (!b->shots.empty()) {
    runtime.afterFrame.push_back([b](Runtime& rt) {
      const long long frame = rt.world().time().frameCount;
      // The last frame's picture is taken before it goes to the screen.
      const bool last = rt.LastFrame();
      for (std::size_t i = 0; i < b->shots.size(); ++i) {
        if (b->taken[i]) continue;
        if (b->shots[i].frame != frame && !(last && b->shots[i].frame < 0)) continue;
        b->taken[i] = true;
        if (!b->Shoot(b->shots[i], frame)) rt.FailRun();
      }
    });
    runtime.onExit.push_back([b](Runtime& rt) {
      const long long frame = rt.world().time().frameCount;
      for (std::size_t i = 0; i < b->shots.size(); ++i) {
        if (b->taken[i]) continue;
        b->taken[i] = true;
        if (b->shots[i].frame < 0) {
          if (!b->Shoot(b->shots[i], frame)) rt.FailRun();
        } else {
          Log::Error(Format("Screenshot {0}: the run ended at frame {1}, before frame {2}",
                            b->shots[i].path, frame, b->shots[i].frame));
          rt.FailRun();
        }
      }
    });
  }
  // After the screenshots, which read the picture before it is handed to the screen.
  if (b->window->Visible()) {
#ifndef __EMSCRIPTEN__
    runtime.afterFrame.push_back([b](Runtime& rt) { b->Present(rt.world()); });
#endif
    if (options.timings) runtime.onExit.push_back([b](Runtime&) { b->LogTimings(); });
  }
  return true;
}

}  // namespace engine
