/*
 * Turns SDL events into calls on Input, AppFocus, BackKey and Runtime. Each frame PollInput gives
 * the router a fresh mapping, then drains the event queue through Handle. Press and Release merge
 * the sources in the bit mask held_, while position_ keeps the last place for events that carry
 * none, such as the space bar.
 */
#include "platform/backend/pointer_input.h"

#include "platform/backend/gl_window.h"
#include "platform/core/app_focus.h"
#include "platform/core/back_key.h"
#include "platform/core/input.h"
#include "platform/runtime/runtime.h"

namespace engine {

Vec2 PointerMapping::FromWindow(float x, float y) const {
  // Points to pixels, then relative to the picture: 540 points over 1080 pixels with picture.x 40
  // takes x 100 to 160. A zero window size scales by 1 instead of dividing by zero.
  const float sx = windowWidth > 0 ? static_cast<float>(drawableWidth) / windowWidth : 1;
  const float sy = windowHeight > 0 ? static_cast<float>(drawableHeight) / windowHeight : 1;
  return {x * sx - picture.x, y * sy - picture.y};
}

Vec2 PointerMapping::FromTouch(float x, float y) const {
  return {x * drawableWidth - picture.x, y * drawableHeight - picture.y};
}

// Only the first source sends a down. With the mouse held (1), space makes held_ 5 and sends a
// move; letting go of the mouse leaves 4 and sends another move; the up comes when space is
// released.
void PointerRouter::Press(Source source, Vec2 at) {
  position_ = at;
  const bool wasHeld = held_ != 0;
  held_ |= source;
  if (!wasHeld)
    Input::PointerDown(at);
  else
    Input::PointerMove(at);
}

void PointerRouter::Release(Source source, Vec2 at) {
  position_ = at;
  // A source that is not held, for example because ReleaseAll dropped it, must not send a second
  // up.
  if (!(held_ & source)) return;
  held_ &= ~static_cast<unsigned>(source);
  if (held_ == 0)
    Input::PointerUp(at);
  else
    Input::PointerMove(at);
}

void PointerRouter::ReleaseAll() {
  // Forgets the tracked finger too, so that its later motion is ignored and the next finger down
  // can take over.
  fingerDown_ = false;
  if (held_ == 0) return;
  held_ = 0;
  Input::PointerUp(position_);
}

void PointerRouter::Handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      Runtime::RequestQuit();
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) Runtime::RequestQuit();
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
          e.window.event == SDL_WINDOWEVENT_MINIMIZED) {
        ReleaseAll();
        AppFocus::SetWindowFocused(false);
      }
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) AppFocus::SetWindowFocused(true);
      break;
    case SDL_APP_WILLENTERBACKGROUND:
      ReleaseAll();
      AppFocus::SetInForeground(false);
      break;
    case SDL_APP_DIDENTERFOREGROUND:
      AppFocus::SetInForeground(true);
      break;
    case SDL_KEYDOWN:
      // Back pauses where the game listens for it; elsewhere (the menu) it closes the window,
      // except in a browser, where a page is left by the browser's own means.
      if ((e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK) && !e.key.repeat &&
          !BackKey::Press()) {
#ifndef __EMSCRIPTEN__
        Runtime::RequestQuit();
#endif
      }
      // Auto-repeat is skipped: a held key would otherwise keep sending moves.
      if (e.key.keysym.sym == SDLK_SPACE && !e.key.repeat) Press(kKey, position_);
      break;
    case SDL_KEYUP:
      if (e.key.keysym.sym == SDLK_SPACE) Release(kKey, position_);
      break;
    case SDL_MOUSEBUTTONDOWN:
      // SDL can also report touches as mouse events under this id; taking them would count one
      // touch as two sources.
      if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
        Press(kMouse,
              mapping_.FromWindow(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
        Release(kMouse, mapping_.FromWindow(static_cast<float>(e.button.x),
                                            static_cast<float>(e.button.y)));
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which != SDL_TOUCH_MOUSEID) {
        position_ =
            mapping_.FromWindow(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
        Input::PointerMove(position_);
      }
      break;
    case SDL_FINGERDOWN:
      // Further fingers are ignored until the tracked one lifts.
      if (!fingerDown_) {
        fingerDown_ = true;
        finger_ = e.tfinger.fingerId;
        Press(kTouch, mapping_.FromTouch(e.tfinger.x, e.tfinger.y));
      }
      break;
    case SDL_FINGERMOTION:
      if (fingerDown_ && e.tfinger.fingerId == finger_) {
        position_ = mapping_.FromTouch(e.tfinger.x, e.tfinger.y);
        Input::PointerMove(position_);
      }
      break;
    case SDL_FINGERUP:
      if (fingerDown_ && e.tfinger.fingerId == finger_) {
        fingerDown_ = false;
        Release(kTouch, mapping_.FromTouch(e.tfinger.x, e.tfinger.y));
      }
      break;
    default:
      break;
  }
}

SdlInput::SdlInput(std::shared_ptr<GlWindow> window) : window_(std::move(window)) {}

void SdlInput::PollInput() {
  // Measured anew each frame, before any event is handled, because the window can be resized or
  // its pixel density can change.
  PointerMapping m;
  window_->WindowSize(&m.windowWidth, &m.windowHeight);
  window_->DrawableSize(&m.drawableWidth, &m.drawableHeight);
  m.picture = PictureRect(m.drawableWidth, m.drawableHeight);
  router_.SetMapping(m);
  SDL_Event e;
  while (SDL_PollEvent(&e)) router_.Handle(e);
}

}  // namespace engine
