/*
 * Keeps two process-wide flags, window focus and foreground, and raises one event when their
 * combined value flips. The one-flag setters pass a reference to their flag into Update, which
 * compares the combination before and after the write.
 */
#include "platform/core/app_focus.h"

namespace engine {
namespace {

struct State {
  bool focused = true;
  bool foreground = true;
  Event<bool> changed;
};

State& S() {
  static State s;
  return s;
}

// Losing the window focus and then the foreground raises false once: the second write leaves the
// combination at false.
void Update(bool& slot, bool value) {
  State& s = S();
  const bool before = s.focused && s.foreground;
  slot = value;
  const bool after = s.focused && s.foreground;
  if (after != before) s.changed.Raise(after);
}

}  // namespace

bool AppFocus::InFocus() {
  return S().focused && S().foreground;
}
bool AppFocus::WindowFocused() {
  return S().focused;
}
bool AppFocus::InForeground() {
  return S().foreground;
}

void AppFocus::SetWindowFocused(bool focused) {
  Update(S().focused, focused);
}
void AppFocus::SetInForeground(bool foreground) {
  Update(S().foreground, foreground);
}

void AppFocus::Set(bool focused) {
  State& s = S();
  const bool before = s.focused && s.foreground;
  s.focused = s.foreground = focused;
  if (focused != before) s.changed.Raise(focused);
}

Event<bool>& AppFocus::Changed() {
  return S().changed;
}

}  // namespace engine
