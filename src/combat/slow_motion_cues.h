// Announces the hero's going into and coming out of slow motion, on the frames the state
// changes, so that scene data can bind the whooshes (SoundEffectPlayers) to them.
#pragma once

#include "platform/core/component.h"
#include "platform/core/event.h"

class PlayerController;

namespace Whirlboom {

class SlowMotionCues : public engine::Component {
 public:
  engine::Ref<PlayerController> player;
  engine::Event<> onEnteredSlowMotion;
  engine::Event<> onExitedSlowMotion;

 protected:
  void Update() override;

 private:
  bool _wasSlowed = false;
};

}  // namespace Whirlboom
