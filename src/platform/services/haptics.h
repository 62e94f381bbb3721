// Short vibrations of the device, where it has them (a phone's browser); nothing elsewhere.
#pragma once

#include <functional>

namespace engine {

class Haptics {
 public:
  // Installed by a backend that can vibrate; none on the desktop.
  static void SetHandler(std::function<void(int milliseconds)> handler);
  static bool Available();
  static void Vibrate(int milliseconds);
};

}  // namespace engine
