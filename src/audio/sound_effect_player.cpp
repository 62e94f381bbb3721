/*
 * Queues a delayed Play by name on enabling, on starting or on both, and passes the chosen sound
 * to the registered sound manager when it fires.
 */
#include "audio/sound_effect_player.h"

#include "audio/sound_manager.h"
#include "platform/data/reflect.h"

namespace Whirlboom::Audio {

void SoundEffectPlayer::OnEnable() {
  if (playOnEnable) Invoke("Play", delayOnEnable);
}

void SoundEffectPlayer::Start() {
  if (playOnStart) Invoke("Play", delayOnStart);
}

void SoundEffectPlayer::Play() {
  SoundManager* manager = SoundManager::instance();
  if (!manager) return;
  // An own source replaces the manager's default one for this sound.
  if (engine::AudioSource* own = audioSource.get()) {
    manager->PlaySound(soundToPlay, own);
  } else {
    manager->PlaySound(soundToPlay);
  }
}

WB_REGISTER_COMPONENT(SoundEffectPlayer, "SoundEffectPlayer") {
  t.WB_FIELD(playOnEnable)
      .WB_FIELD(delayOnEnable)
      .WB_FIELD(playOnStart)
      .WB_FIELD(delayOnStart)
      .WB_FIELD(audioSource)
      .WB_FIELD(soundToPlay)
      .Op("Play", &SoundEffectPlayer::Play);
}

}  // namespace Whirlboom::Audio
