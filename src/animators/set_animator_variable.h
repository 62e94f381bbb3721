// Gives one float parameter of the animator on its object a value once, at start, so copies
// of one template can pick their own variant of a shared animation controller.
#pragma once

#include <string>

#include "platform/animation/animator.h"
#include "platform/core/component.h"

namespace Whirlboom {

class SetAnimatorVariable : public engine::Component {
 public:
  std::string floatVarName;
  float floatVarValue = 0;

 protected:
  void Start() override;

 private:
  engine::Ref<engine::Animator> _animator;
};

}  // namespace Whirlboom
