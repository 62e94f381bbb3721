// Whether the game has the player's attention: it does while its window has the focus and the
// app is in the foreground. The backends report both (window focus, a phone or browser tab
// going to the background); the audio goes quiet while either is missing and the game may
// pause on the change. Process-wide, like the window it describes.
#pragma once

#include "platform/core/event.h"

namespace engine {

class AppFocus {
 public:
  // True while the window has the focus and the app is in the foreground.
  static bool InFocus();
  static bool HasFocus() { return InFocus(); }
  static bool WindowFocused();
  static bool InForeground();

  static void SetWindowFocused(bool focused);
  static void SetInForeground(bool foreground);
  // Both at once (tests, and backends that know only "with the player or not").
  static void Set(bool focused);

  // Raised with the new InFocus() each time it changes (not on a report that changes nothing).
  static Event<bool>& Changed();
};

}  // namespace engine
