/*
 * Raises the back event if a live listener exists, and tells the caller whether it did.
 */
#include "platform/core/back_key.h"

namespace engine {

Event<>& BackKey::Pressed() {
  static Event<> pressed;
  return pressed;
}

bool BackKey::Press() {
  Event<>& pressed = Pressed();
  if (pressed.ListenerCount() == 0) return false;
  pressed.Raise();
  return true;
}

}  // namespace engine
