// Sets the frame rate the game loop aims at when its object wakes.
#pragma once

#include "platform/core/component.h"

namespace _local::Scripts {

class TargetFramerate : public engine::Component {
 public:
  int framerate = 60;

 protected:
  void Wake() override;
};

}  // namespace _local::Scripts
