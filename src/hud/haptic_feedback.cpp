/*
 * Subscribes at start to the hero's damage and the spawner's boss kill, and turns each event into
 * one vibration behind a shared check of the sound switch.
 */
#include "hud/haptic_feedback.h"

#include "audio/sound_manager.h"
#include "combat/enemy_spawner.h"
#include "combat/living_being.h"
#include "platform/data/reflect.h"
#include "platform/services/haptics.h"

namespace Whirlboom {

void HapticFeedback::Start() {
  // Either reference may be unset; only the vibration that depends on it is then missing.
  if (LivingBeing* p = player.get())
    p->onDamageTaken.Add(this, &HapticFeedback::PlayerDamageTakenHandler);
  if (EnemySpawner* s = enemySpawner.get())
    s->onBossKilled.Add(this, &HapticFeedback::BossKilledHandler);
}

void HapticFeedback::PlayerDamageTakenHandler(LivingBeing* being) {
  if (being && being->IsAlive()) Vibrate(hitMilliseconds);
}

void HapticFeedback::BossKilledHandler(LivingBeing*) {
  Vibrate(bossDeathMilliseconds);
}

void HapticFeedback::Vibrate(int milliseconds) {
  const Audio::SoundManager* sound = Audio::SoundManager::instance();
  // Without a sound manager there is no switch to obey, so the vibration goes ahead.
  if (sound && !sound->SoundEnabled) return;
  engine::Haptics::Vibrate(milliseconds);
}

WB_REGISTER_COMPONENT(HapticFeedback, "HapticFeedback") {
  t.WB_FIELD(player)
      .WB_FIELD(enemySpawner)
      .WB_FIELD(hitMilliseconds)
      .WB_FIELD(bossDeathMilliseconds);
}

}  // namespace Whirlboom
