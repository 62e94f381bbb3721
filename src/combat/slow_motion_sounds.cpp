/*
 * Remembers the slow-motion flag from one frame to the next and plays a sound when it flips;
 * without a controller it plays nothing and keeps the remembered state.
 */
#include "combat/slow_motion_sounds.h"

#include "audio/sound_manager.h"
#include "combat/player_controller.h"
#include "platform/data/reflect.h"

namespace Whirlboom::Audio {

void SlowMotionSounds::Update() {
  PlayerController* p = player.get();
  if (!p) return;
  bool slowed = p->isInSlowMotion();
  if (slowed != _wasSlowed)
    PlaySoundIfAny(slowed ? SoundEffectType::EnteredSlowMotion : SoundEffectType::ExitSlowMotion);
  _wasSlowed = slowed;
}

WB_REGISTER_COMPONENT(SlowMotionSounds, "SlowMotionSounds") {
  t.WB_FIELD(player);
}

}  // namespace Whirlboom::Audio
