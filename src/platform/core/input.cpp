/*
 * Turns pointer events into per-frame answers, all kept in the current World's PointerState, so a
 * World must exist before any call. Events set flags that last until the next BeginFrame; a
 * capture hides the press, the hold and the matching release from the game.
 */
#include "platform/core/input.h"

#include "platform/core/world.h"

namespace engine {
namespace {

PointerState& State() {
  return World::Current()->pointer();
}

}  // namespace

bool Input::PointerHeld() {
  const PointerState& s = State();
  return s.down && !s.captured;
}

bool Input::PointerReleased() {
  const PointerState& s = State();
  return s.releasedThisFrame && !s.releasedCaptured;
}

bool Input::PointerPressed() {
  const PointerState& s = State();
  return s.pressedThisFrame && !s.captured;
}

Vec2 Input::PointerPosition() {
  return State().position;
}
const PointerState& Input::Raw() {
  return State();
}

void Input::PointerDown(Vec2 position) {
  PointerState& s = State();
  s.position = position;
  if (s.down) return;
  s.down = true;
  s.pressedThisFrame = true;
  s.captured = false;
}

void Input::PointerUp(Vec2 position) {
  PointerState& s = State();
  s.position = position;
  if (!s.down) return;
  s.down = false;
  s.releasedThisFrame = true;
  // The capture moves to the release, so PointerReleased stays false for it while captured is free
  // for the next press.
  s.releasedCaptured = s.captured;
  s.captured = false;
}

void Input::PointerMove(Vec2 position) {
  State().position = position;
}

void Input::CapturePointer() {
  PointerState& s = State();
  if (s.down) {
    s.captured = true;
  } else if (s.releasedThisFrame) {
    // Pressed and released within one frame: neither half reaches the game.
    s.releasedCaptured = true;
    s.captured = true;
  }
}

void Input::NoteClick(std::string_view path) {
  PointerState& s = State();
  // Old strings are overwritten to reuse their storage; entries from clickCount on are leftovers
  // of earlier frames.
  if (s.clickCount < s.clicksThisFrame.size())
    s.clicksThisFrame[s.clickCount].assign(path);
  else
    s.clicksThisFrame.emplace_back(path);
  ++s.clickCount;
}

void Input::BeginFrame() {
  PointerState& s = State();
  s.clickCount = 0;
  s.pressedThisFrame = false;
  s.releasedThisFrame = false;
  s.releasedCaptured = false;
}

}  // namespace engine
