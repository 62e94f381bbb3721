#include "platform/core/app_focus.h"

namespace engine {
namespace {

bool g_focused = true;

}  // namespace

bool AppFocus::HasFocus() {
  return g_focused;
}

Event<bool>& AppFocus::Changed() {
  static Event<bool> changed;
  return changed;
}

void AppFocus::Set(bool focused) {
  if (focused == g_focused) return;
  g_focused = focused;
  Changed().Raise(focused);
}

}  // namespace engine
