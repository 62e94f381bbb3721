// The whoosh into and out of slow motion: watches the hero's controller and plays the two
// sound effects on the frames the state changes.
#pragma once

#include "platform/core/component.h"

class PlayerController;

namespace Whirlboom::Audio {

class SlowMotionSounds : public engine::Component {
 public:
  engine::Ref<PlayerController> player;

 protected:
  void Update() override;

 private:
  bool _wasSlowed = false;
};

}  // namespace Whirlboom::Audio
