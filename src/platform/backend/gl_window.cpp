/*
 * Opens an SDL window with a GL ES context and hands it out as a shared object whose destructor
 * takes down whatever had been made. Create picks the video driver; Open then goes through the
 * steps in order: video subsystem, GL attributes, window, context, swap interval. A step that
 * fails returns null with the reason, and the half-built object cleans up after itself.
 */
#include "platform/backend/gl_window.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>

#include "platform/core/format.h"

namespace engine {
namespace {

bool InitVideo(std::string* error) {
#ifdef SDL_HINT_WINDOWS_DPI_AWARENESS
  // SDL reads this hint when video starts, so it has to come before the init.
  SDL_SetHint(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2");
#endif
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    *error = Format("SDL video does not start: {0}", SDL_GetError());
    return false;
  }
  return true;
}

// Shrinks the window to the display's usable area, keeping the portrait aspect.
void FitToDisplay(int* w, int* h) {
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.h <= 0 || usable.w <= 0) return;
  // At most nine tenths of the usable area. With 1920x1040 usable, maxH is 936, so 540x960 becomes
  // 526x936; maxW is 1728, so the width step then changes nothing.
  const int maxH = usable.h * 9 / 10, maxW = usable.w * 9 / 10;
  if (*h > maxH) {
    *w = std::max(1, *w * maxH / *h);
    *h = maxH;
  }
  if (*w > maxW) {
    *h = std::max(1, *h * maxW / *w);
    *w = maxW;
  }
}

}  // namespace

std::shared_ptr<GlWindow> GlWindow::Create(const WindowOptions& options, std::string* error) {
  // Hidden pictures need no display: prefer the offscreen driver unless one was chosen.
  const char* chosen = std::getenv("SDL_VIDEODRIVER");
  if (!options.visible && !(chosen && *chosen)) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    std::string ignored;
    auto win = Open(options, &ignored);
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "");
    if (win) return win;
  }
  // A failed offscreen try has already given back its window and its hold on the video subsystem,
  // so this one can start another driver. Only this attempt's error reaches the caller.
  return Open(options, error);
}

std::shared_ptr<GlWindow> GlWindow::Open(const WindowOptions& options, std::string* error) {
  const Uint64 began = SDL_GetPerformanceCounter();
  auto since = [](Uint64 from) {
    return static_cast<double>(SDL_GetPerformanceCounter() - from) * 1000.0 /
           static_cast<double>(SDL_GetPerformanceFrequency());
  };
  if (!InitVideo(error)) return nullptr;
  // From here on the destructor stops the video subsystem again.
  std::shared_ptr<GlWindow> win(new GlWindow());
  win->opening_.video = since(began);

  // SDL applies these attributes when it creates the window and the context, so they are set
  // before both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  // GL ES 3 (WebGL 2) where there is one, for its pixel buffers: the replay's pictures come
  // back without stalling the frame. Everything else keeps to GL ES 2.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, options.gles3 ? 3 : 2);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);

  int w = std::max(options.width, 1), h = std::max(options.height, 1);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.visible) {
    flags |= SDL_WINDOW_RESIZABLE;
    FitToDisplay(&w, &h);
  } else {
    flags |= SDL_WINDOW_HIDDEN;
  }
  Uint64 step = SDL_GetPerformanceCounter();
  win->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                  SDL_WINDOWPOS_CENTERED, w, h, flags);
  win->opening_.window = since(step);
  step = SDL_GetPerformanceCounter();
  if (!win->window_) {
    *error = Format("the window cannot be opened: {0}", SDL_GetError());
    return nullptr;
  }
  win->context_ = SDL_GL_CreateContext(win->window_);
  // The second try keeps the same window and only lowers the requested major version.
  if (!win->context_ && options.gles3) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    win->context_ = SDL_GL_CreateContext(win->window_);
  }
  if (!win->context_) {
    *error = Format("no OpenGL ES 2 context: {0}", SDL_GetError());
    return nullptr;
  }
  SDL_GL_MakeCurrent(win->window_, win->context_);
  win->opening_.context = since(step);
  win->visible_ = options.visible;
  // The swap interval applies to the current context, hence after MakeCurrent. vsync_ records that
  // it was both wanted and accepted.
  win->vsync_ = options.vsync && SDL_GL_SetSwapInterval(1) == 0;
  if (!options.vsync) SDL_GL_SetSwapInterval(0);
  return win;
}

GlWindow::~GlWindow() {
  // The reverse of the order in Open: the context goes before its window, the subsystem last.
  // Either pointer is still null when Open stopped early.
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void GlWindow::DrawableSize(int* width, int* height) const {
  SDL_GL_GetDrawableSize(window_, width, height);
}

void GlWindow::MakeCurrent() {
  if (SDL_GL_GetCurrentContext() != context_) SDL_GL_MakeCurrent(window_, context_);
}

void GlWindow::WindowSize(int* width, int* height) const {
  SDL_GetWindowSize(window_, width, height);
}

void GlWindow::Swap() {
  SDL_GL_SwapWindow(window_);
}

bool GlWindow::SetSwapInterval(int interval) {
  // Another context may be current by now, and the interval would go to that one.
  MakeCurrent();
  vsync_ = SDL_GL_SetSwapInterval(interval) == 0;
  return vsync_;
}

}  // namespace engine
