// Turns its object about its own z axis at a steady speed on scaled time (decorations): slow
// motion slows it, a time scale of 0 stops it, a negative speed turns it the other way.
#pragma once

#include "platform/core/component.h"

namespace Whirlboom {

class RotateAnimation : public engine::Component {
 public:
  float angluarSpeed = 100;  // degrees per second, counter-clockwise

 protected:
  void Update() override;
};

}  // namespace Whirlboom
