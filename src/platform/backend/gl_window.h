// An SDL2 window with an OpenGL ES 2.0 context: resizable, high-DPI aware, portrait by
// default, vsync when the driver allows it. Hidden windows serve headless screenshots; for
// those the offscreen video driver is tried first unless SDL_VIDEODRIVER says otherwise.
#pragma once

#include <memory>
#include <string>

#include "platform/render/render_surface.h"

struct SDL_Window;

namespace engine {

struct WindowOptions {
  std::string title = "Whirlboom";
  int width = 540;  // window points; shrunk to fit the display, keeping 9:16
  int height = 960;
  bool visible = true;
  bool vsync = true;
  // Asks for GL ES 3 first and settles for GL ES 2 (false: GL ES 2 only).
  bool gles3 = true;
};

class GlWindow : public RenderSurface {
 public:
  // Null, with the reason in *error, when no window or context can be made.
  static std::shared_ptr<GlWindow> Create(const WindowOptions& options, std::string* error);
  ~GlWindow() override;
  GlWindow(const GlWindow&) = delete;
  GlWindow& operator=(const GlWindow&) = delete;

  void DrawableSize(int* width, int* height) const override;
  void MakeCurrent() override;
  // Size in window points (mouse coordinates), which differs from pixels on high-DPI screens.
  void WindowSize(int* width, int* height) const;
  void Swap();
  bool Visible() const { return visible_; }
  // False when the driver refused a swap interval (one it accepts may still not wait).
  bool VsyncOn() const { return vsync_; }
  // Swaps every `interval` display refreshes (1: each one); false when the driver refuses.
  bool SetSwapInterval(int interval);
  // The SDL window, for event routing; do not store it beyond this object's life.
  SDL_Window* Handle() const { return window_; }
  // How long the opening took, in milliseconds: the video subsystem, the window, the context.
  struct OpeningTimes {
    double video = 0, window = 0, context = 0;
  };
  const OpeningTimes& Opening() const { return opening_; }

 private:
  GlWindow() = default;
  static std::shared_ptr<GlWindow> Open(const WindowOptions& options, std::string* error);
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  bool visible_ = false;
  bool vsync_ = false;
  OpeningTimes opening_;
};

}  // namespace engine
