// What the level controller hands the start of a run to: the intro director plays the
// tutorial when it is due. The run owns this face so that it needs nothing from the story.
#pragma once

#include "platform/core/component.h"

namespace Whirlboom {

class IntroPlayer : public engine::Component {
 public:
  // Called once at the start of every run; the player decides whether anything plays.
  virtual void PlayIntroCutScene() = 0;
};

}  // namespace Whirlboom
