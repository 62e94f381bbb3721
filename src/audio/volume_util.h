// The music and sound switches that the settings toggles call from scene data.
#pragma once

#include "platform/core/component.h"

namespace Whirlboom::Audio {

class VolumeUtil : public engine::Component {
 public:
  void EnableMusic();
  void DisableMusic();
  void EnableSound();
  void DisableSound();
};

}  // namespace Whirlboom::Audio
