#include "animators/animation_start_randomizer.h"

#include "platform/animation/animator.h"
#include "platform/animation/controller.h"
#include "platform/core/random.h"
#include "platform/data/reflect.h"

namespace pro::lumenkit::Animation {

void AnimationStartRandomizer::Start() {
  auto* animator = GetComponent<engine::Animator>();
  if (!animator || !animator->controller) return;
  std::string state = animator->CurrentStateName();
  // Listed before its animator, this starts first: the animator is then about to enter its
  // default state, which is the one to play out of step.
  if (state.empty()) {
    const engine::AnimatorController& c = *animator->controller;
    if (c.states.empty()) return;
    state = c.states[static_cast<std::size_t>(c.defaultState)].name;
  }
  animator->Play(state, engine::Random::Range(0.0f, 1.0f));
}

WB_REGISTER_COMPONENT(AnimationStartRandomizer, "AnimationStartRandomizer") {}

}  // namespace pro::lumenkit::Animation
