// The scene-wide player of sound effects. Each type has variations; every play draws one at
// random and mixes it once on a source, on top of what that source plays.
#pragma once

#include <map>
#include <set>
#include <vector>

#include "audio/sound_effect_type.h"
#include "platform/audio/audio.h"
#include "platform/core/component.h"

namespace Whirlboom::Audio {

struct SoundEffect {
  SoundEffectType type = SoundEffectType::ShotgunShot;
  std::vector<const engine::AudioClip*> audioClipVariations;
};

class SoundManager : public engine::Component {
 public:
  std::vector<SoundEffect> soundEffects;
  engine::Ref<engine::AudioSource> defaultAudioSource;
  bool SoundEnabled = true;
  bool dontDestroyOnLoad = false;

  // The registered manager, or null (it reads null once that manager is destroyed).
  static SoundManager* instance();

  void PlaySound(SoundEffectType soundType);
  void PlaySound(SoundEffectType soundType, engine::AudioSource* audioSource);

 protected:
  void Wake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  std::map<SoundEffectType, const std::vector<const engine::AudioClip*>*> _soundEffectMap;
  std::set<SoundEffectType> _reportedMissing;
};

// Plays an effect through the registered manager when there is one (tests run without).
void PlaySoundIfAny(SoundEffectType type);

}  // namespace Whirlboom::Audio
