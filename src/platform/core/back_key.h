// The platform's back action: Escape on a desktop, the back key of an Android phone (and of
// a phone's browser later). Whoever listens decides what back means there (the arena pauses);
// with no listener the backend does its own default (a desktop window closes).
#pragma once

#include "platform/core/event.h"

namespace engine {

class BackKey {
 public:
  // Process-wide: listeners bound to a component drop out with it.
  static Event<>& Pressed();
  // For backends (and tests): raises Pressed; false when nobody listens.
  static bool Press();
};

}  // namespace engine
