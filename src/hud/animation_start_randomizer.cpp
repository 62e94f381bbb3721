#include "hud/animation_start_randomizer.h"

#include "platform/animation/animator.h"
#include "platform/core/random.h"
#include "platform/data/reflect.h"

namespace pro::lumenkit::Animation {

void AnimationStartRandomizer::Start() {
  auto* animator = GetComponent<engine::Animator>();
  if (!animator) return;
  // The controller's own name of the state: it stays put while the state changes.
  const std::string& state = animator->CurrentStateName();
  if (!state.empty()) animator->Play(state, engine::Random::Range(0.0f, 1.0f));
}

WB_REGISTER_COMPONENT(AnimationStartRandomizer, "AnimationStartRandomizer") {}

}  // namespace pro::lumenkit::Animation
