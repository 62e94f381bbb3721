/*
 * Passes vibration requests to one process-wide handler; with none installed, or for a length of
 * zero or less, a request does nothing.
 */
#include "platform/services/haptics.h"

#include <utility>

namespace engine {
namespace {

std::function<void(int)>& Handler() {
  static std::function<void(int)> handler;
  return handler;
}

}  // namespace

void Haptics::SetHandler(std::function<void(int milliseconds)> handler) {
  Handler() = std::move(handler);
}

bool Haptics::Available() {
  return static_cast<bool>(Handler());
}

void Haptics::Vibrate(int milliseconds) {
  if (Handler() && milliseconds > 0) Handler()(milliseconds);
}

}  // namespace engine
