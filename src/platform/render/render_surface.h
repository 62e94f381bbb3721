// What the renderer draws on: a GL context's default framebuffer, provided by the backend
// (a window, or a hidden one for headless screenshots).
#pragma once

namespace engine {

class RenderSurface {
 public:
  virtual ~RenderSurface() = default;
  // Size of the default framebuffer in pixels (high-DPI aware).
  virtual void DrawableSize(int* width, int* height) const = 0;
  virtual void MakeCurrent() = 0;
};

}  // namespace engine
