// Plays a sound effect when its object is enabled or started (templates and scene data).
#pragma once

#include "audio/sound_effect_type.h"
#include "platform/audio/audio.h"
#include "platform/core/component.h"

namespace Whirlboom::Audio {

class SoundEffectPlayer : public engine::Component {
 public:
  bool playOnEnable = false;
  float delayOnEnable = 0;
  bool playOnStart = false;
  float delayOnStart = 0;
  engine::Ref<engine::AudioSource> audioSource;
  SoundEffectType soundToPlay = SoundEffectType::ShotgunShot;

  void Play();

 protected:
  void OnEnable() override;
  void Start() override;
};

}  // namespace Whirlboom::Audio
