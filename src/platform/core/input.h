// The primary pointer as the game sees it: held this frame, released this frame. It is fed
// by the backend (mouse button, touch, space bar) or by a script. A press that begins on an
// interactive UI element is captured by the UI and never reaches the game.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"

namespace engine {

struct PointerState {
  bool down = false;  // physically held now
  bool pressedThisFrame = false;
  bool releasedThisFrame = false;
  bool captured = false;  // the current press belongs to the UI
  bool releasedCaptured = false;
  Vec2 position;  // window pixels, origin top-left
  // Buttons clicked by object path this frame (input scripts, the bot), for the recorder: the
  // first clickCount; the strings past them are kept for later frames' clicks.
  std::vector<std::string> clicksThisFrame;
  std::size_t clickCount = 0;
  // Room for a few clicks a frame with paths of any usual length, made before play.
  PointerState() : clicksThisFrame(4) {
    for (std::string& s : clicksThisFrame) s.reserve(160);
  }
};

class Input {
 public:
  // Held this frame (and not captured by the UI).
  static bool PointerHeld();
  // Released this frame (and the press was not captured by the UI).
  static bool PointerReleased();
  // Pressed this frame (and not captured by the UI).
  static bool PointerPressed();
  static Vec2 PointerPosition();

  // Raw state for the UI, regardless of capture.
  static const PointerState& Raw();

  // Feeding, for backends and scripts.
  static void PointerDown(Vec2 position);
  static void PointerUp(Vec2 position);
  static void PointerMove(Vec2 position);
  // Gives the current press to the UI.
  static void CapturePointer();
  // Notes a click made by object path this frame.
  static void NoteClick(std::string_view path);
  // Clears the per-frame flags; the world calls it at the start of every frame.
  static void BeginFrame();
};

}  // namespace engine
