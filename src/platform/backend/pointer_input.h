// Pointer input from SDL into engine::Input. The left mouse button, the first finger of a
// touch and the space bar all act as the one primary pointer: it goes down when the first
// of them is pressed and up when the last is released. Positions are pixels of the
// picture (origin at its top-left; any bars lie outside it). Losing focus or
// going to the background releases the pointer so that it never sticks held, and is reported
// to AppFocus. Escape and the back key go to BackKey; when nothing listens there (and not in a
// browser), and when the window closes, the run is asked to quit.
#pragma once

#include <SDL_events.h>

#include <memory>

#include "platform/core/world.h"
#include "platform/render/view.h"

namespace engine {

class GlWindow;

// Window coordinates to picture pixels.
struct PointerMapping {
  int windowWidth = kDefaultPictureWidth, windowHeight = kDefaultPictureHeight;  // points
  int drawableWidth = kDefaultPictureWidth, drawableHeight = kDefaultPictureHeight;
  PixelRect picture{0, 0, kDefaultPictureWidth, kDefaultPictureHeight};

  // A mouse position in window points.
  Vec2 FromWindow(float x, float y) const;
  // A touch position, normalised 0..1 over the window.
  Vec2 FromTouch(float x, float y) const;
};

class PointerRouter {
 public:
  void SetMapping(const PointerMapping& mapping) { mapping_ = mapping; }
  // Feeds one event into the current world's pointer.
  void Handle(const SDL_Event& event);

 private:
  enum Source : unsigned { kMouse = 1, kTouch = 2, kKey = 4 };
  void Press(Source source, Vec2 at);
  void Release(Source source, Vec2 at);
  void ReleaseAll();

  PointerMapping mapping_;
  unsigned held_ = 0;
  bool fingerDown_ = false;
  SDL_FingerID finger_ = 0;
  Vec2 position_;
};

// Polls SDL's events at the start of each frame (phase 1), before the UI's hit test.
class SdlInput : public Service {
 public:
  explicit SdlInput(std::shared_ptr<GlWindow> window);
  void PollInput() override;

 private:
  std::shared_ptr<GlWindow> window_;
  PointerRouter router_;
};

}  // namespace engine
