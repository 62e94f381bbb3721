#include "platform/backend/backend.h"

#include <SDL.h>

#include <algorithm>

#include "platform/backend/gl_window.h"
#include "platform/backend/screenshot.h"
#include "platform/input/pointer_input.h"
#include "platform/render/renderer.h"

namespace engine {
namespace {

struct Backend {
  std::shared_ptr<GlWindow> window;
  std::unique_ptr<Renderer> unplaced;  // until the world exists
  Renderer* renderer = nullptr;        // then owned by the world
  long long presented = 0;
  Uint64 lastClock = 0;
  Uint64 lastPresent = 0;
  int refreshRate = 60;
  std::vector<ScreenshotRequest> shots;
  std::vector<bool> taken;

  void Present() {
    if (!renderer || renderer->FramesDrawn() == presented) return;
    presented = renderer->FramesDrawn();
    // Never faster than the display: some drivers accept vsync and do not wait for it. With
    // a working vsync the swap has already waited and this sleeps for nothing.
    const Uint64 freq = SDL_GetPerformanceFrequency();
    const Uint64 frame = freq / static_cast<Uint64>(refreshRate);
    const Uint64 now = SDL_GetPerformanceCounter();
    if (lastPresent && now - lastPresent < frame) {
      const Uint64 ms = (frame - (now - lastPresent)) * 1000 / freq;
      if (ms > 1) SDL_Delay(static_cast<Uint32>(ms - 1));
    }
    window->Swap();
    lastPresent = SDL_GetPerformanceCounter();
  }

  float FrameTime() {
    const Uint64 now = SDL_GetPerformanceCounter();
    const Uint64 last = lastClock;
    lastClock = now;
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
class OffscreenOnDemand : public Service {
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
  b->unplaced = Renderer::Create(b->window, &error);
  if (!b->unplaced) {
    Log::Error("Cannot draw: " + error);
    return false;
  }
  SDL_DisplayMode mode;
  if (SDL_GetWindowDisplayMode(b->window->Handle(), &mode) == 0 && mode.refresh_rate >= 30)
    b->refreshRate = std::min(mode.refresh_rate, 240);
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
    runtime.beforeFrame.push_back([b](Runtime&) { b->Present(); });
#endif
    runtime.frameClock = [b] { return b->FrameTime(); };
  }
  if (!b->shots.empty()) {
    runtime.afterFrame.push_back([b](Runtime& rt) {
      const long long frame = rt.world().time().frameCount;
      for (std::size_t i = 0; i < b->shots.size(); ++i) {
        if (b->taken[i] || b->shots[i].frame != frame) continue;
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
  return true;
}

}  // namespace engine
