// Whether the player is with the game: the window has the keyboard focus and the app is in the
// foreground. The backend reports the changes (a window losing focus or being minimised, a
// phone app going to the background); the game pauses on a loss, so a player who is called
// away comes back to a paused game rather than a lost one. Without a window (headless runs,
// tests) the app always has focus unless someone says otherwise.
#pragma once

#include "platform/core/event.h"

namespace engine {

class AppFocus {
 public:
  static bool HasFocus();
  // Raised with the new state, only when it changes (false: focus lost or gone to the
  // background). Process-wide: listeners bound to a component drop out with it.
  static Event<bool>& Changed();
  // For backends (and tests): the current state.
  static void Set(bool focused);
};

}  // namespace engine
