// Starts the animation of its object at a random point of its cycle, so copies of one template
// that appear together do not move in step.
#pragma once

#include "platform/core/component.h"

namespace pro::lumenkit::Animation {

class AnimationStartRandomizer : public engine::Component {
 protected:
  void Start() override;
};

}  // namespace pro::lumenkit::Animation
