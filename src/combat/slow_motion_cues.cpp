/*
 * Compares the controller's slow-motion flag with last frame's and raises one of two events when
 * they differ; a missing controller leaves the remembered state as it was.
 */
#include "combat/slow_motion_cues.h"

#include "combat/player_controller.h"
#include "platform/data/event_binding.h"
#include "platform/data/reflect.h"

namespace Whirlboom {

void SlowMotionCues::Update() {
  PlayerController* p = player.get();
  if (!p) return;
  const bool slowed = p->isInSlowMotion();
  if (slowed != _wasSlowed) (slowed ? onEnteredSlowMotion : onExitedSlowMotion).Raise();
  _wasSlowed = slowed;
}

WB_REGISTER_COMPONENT(SlowMotionCues, "SlowMotionCues") {
  t.WB_FIELD(player).WB_FIELD(onEnteredSlowMotion).WB_FIELD(onExitedSlowMotion);
}

}  // namespace Whirlboom
