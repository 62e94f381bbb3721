/*
 * Keeps one sound manager that maps effect types to their clips and plays a random one as a
 * one-shot. Wake claims the single slot and builds the map that both PlaySound overloads rely on;
 * the shorter overload merely supplies the default source. PlaySoundIfAny does nothing when no
 * manager is registered.
 */
#include "audio/sound_manager.h"

#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/singleton.h"
#include "platform/core/world.h"
#include "platform/data/reflect.h"

namespace Whirlboom::Audio {

namespace {
using Instance = engine::Singleton<SoundManager>;
}  // namespace

SoundManager* SoundManager::instance() {
  return Instance::Get();
}

void SoundManager::Wake() {
  if (!Instance::ClaimOrRemove(this)) return;
  _soundEffectMap.clear();
  for (const SoundEffect& e : soundEffects) {
    // The map holds pointers into soundEffects, so that vector must not be resized or reordered
    // after waking.
    auto [it, added] = _soundEffectMap.emplace(e.type, &e.audioClipVariations);
    if (!added)
      engine::Log::Error(
          engine::Format("Sound effect {0} is listed twice on '{1}'; the first entry is used",
                         engine::EnumName(e.type), object().Path()));
  }
}

void SoundManager::Start() {
  if (dontDestroyOnLoad) engine::DontDestroyOnLoad(&object());
}

void SoundManager::OnDestroy() {
  if (!dontDestroyOnLoad) Instance::Release(this);
}

void SoundManager::PlaySound(SoundEffectType soundType) {
  PlaySound(soundType, defaultAudioSource.get());
}

void SoundManager::PlaySound(SoundEffectType soundType, engine::AudioSource* audioSource) {
  // Checked only as a play begins, so switching sound off does not cut an effect that has already
  // started.
  if (!SoundEnabled) return;
  auto it = _soundEffectMap.find(soundType);
  if (it == _soundEffectMap.end() || it->second->empty()) {
    // insert succeeds only the first time, so a missing type warns once and not on every play.
    if (_reportedMissing.insert(soundType).second)
      engine::Log::Warning(engine::Format("No sound for {0}", engine::EnumName(soundType)));
    return;
  }
  const auto& clips = *it->second;
  // Drawn before the source is checked, so a play without a source still calls the random
  // generator.
  int index = engine::Random::Range(0, static_cast<int>(clips.size()));
  if (!audioSource) return;
  audioSource->PlayOneShot(clips[static_cast<std::size_t>(index)], 1.0f);
}

void PlaySoundIfAny(SoundEffectType type) {
  if (SoundManager* m = SoundManager::instance()) m->PlaySound(type);
}

// Names and numbers must match sound_effect_type.h.
WB_REGISTER_ENUM(SoundEffectType, "SoundEffectType",
                 {{"ShotgunShot", 0},
                  {"BigExplosion", 1},
                  {"SmallExplosion", 2},
                  {"PlayerHurt", 3},
                  {"EnemyHit", 4},
                  {"ItemPickedUp", 5},
                  {"EnteredSlowMotion", 6},
                  {"ExitSlowMotion", 7},
                  {"FireballLaunch", 8},
                  {"CrossbowShot", 9},
                  {"LetterInDialog", 10},
                  {"ButtonClick", 11},
                  {"GoblinDeath", 12},
                  {"BossRoar", 13},
                  {"PowerUpWornOff", 14},
                  {"RuntDeath", 15},
                  {"BruteDeath", 16},
                  {"BossWindUp", 17}});

WB_REGISTER_RECORD(SoundEffect, "SoundEffect") {
  t.WB_FIELD(type).WB_FIELD(audioClipVariations);
}

WB_REGISTER_COMPONENT(SoundManager, "SoundManager") {
  t.WB_FIELD(soundEffects)
      .WB_FIELD(defaultAudioSource)
      .WB_FIELD(SoundEnabled)
      .WB_FIELD(dontDestroyOnLoad);
}

}  // namespace Whirlboom::Audio
