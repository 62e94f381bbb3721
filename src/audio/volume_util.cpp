/*
 * Passes on and off switches to the registered managers. Music is switched through its sources'
 * volume, so the track keeps running, while sound only sets a flag that is read when the next
 * effect starts. Without a manager the switch is dropped with a warning: nothing is stored here
 * for one that registers later.
 */
#include "audio/volume_util.h"

#include "audio/music_manager.h"
#include "audio/sound_manager.h"
#include "platform/core/log.h"
#include "platform/data/reflect.h"

namespace Whirlboom::Audio {
namespace {

void SetMusic(bool on) {
  if (MusicManager* m = MusicManager::instance())
    m->SetMusicEnabled(on);
  else
    engine::Log::Warning("No music manager to switch");
}

void SetSound(bool on) {
  if (SoundManager* m = SoundManager::instance())
    m->SoundEnabled = on;
  else
    engine::Log::Warning("No sound manager to switch");
}

}  // namespace

void VolumeUtil::EnableMusic() {
  engine::Log::Info("Enabling Music");
  SetMusic(true);
}

void VolumeUtil::DisableMusic() {
  engine::Log::Info("Disabling Music");
  SetMusic(false);
}

void VolumeUtil::EnableSound() {
  engine::Log::Info("Enabling Sound");
  SetSound(true);
}

void VolumeUtil::DisableSound() {
  engine::Log::Info("Disabling Sound");
  SetSound(false);
}

WB_REGISTER_COMPONENT(VolumeUtil, "VolumeUtil") {
  t.Op("EnableMusic", &VolumeUtil::EnableMusic)
      .Op("DisableMusic", &VolumeUtil::DisableMusic)
      .Op("EnableSound", &VolumeUtil::EnableSound)
      .Op("DisableSound", &VolumeUtil::DisableSound);
}

}  // namespace Whirlboom::Audio
