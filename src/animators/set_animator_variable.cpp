/*
 * Looks up the animator beside it at start and writes the one parameter there, with no later
 * updates.
 */
#include "animators/set_animator_variable.h"

#include <stdexcept>

#include "platform/data/reflect.h"

namespace Whirlboom {

void SetAnimatorVariable::Start() {
  _animator = engine::Ref<engine::Animator>(GetComponent<engine::Animator>());
  // Stops here because SetFloat below needs an animator to act on.
  if (!_animator)
    throw std::runtime_error("SetAnimatorVariable needs an Animator on its own object");
  _animator->SetFloat(floatVarName, floatVarValue);
}

WB_REGISTER_COMPONENT(SetAnimatorVariable, "SetAnimatorVariable") {
  t.WB_FIELD(floatVarName).WB_FIELD(floatVarValue);
}

}  // namespace Whirlboom
