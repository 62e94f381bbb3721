// Short vibrations on a phone that has them: a light one when the hero is hit and lives, a long
// one when the goblin king falls. They go with the sound: off while the sound switch is off.
#pragma once

#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace Whirlboom {

class EnemySpawner;
class LivingBeing;

class HapticFeedback : public engine::Component {
 public:
  engine::Ref<LivingBeing> player;
  engine::Ref<EnemySpawner> enemySpawner;
  int hitMilliseconds = 40;
  int bossDeathMilliseconds = 250;

  void PlayerDamageTakenHandler(LivingBeing* being);
  void BossKilledHandler(LivingBeing* boss);

 protected:
  void Start() override;

 private:
  static void Vibrate(int milliseconds);
};

}  // namespace Whirlboom
