// Turns kills into rewards: slow motion for the hero, kill streaks that raise the drop chance,
// and power-ups dropped where an enemy died, with a guaranteed drop after a dry spell.
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/data/template_ref.h"
#include "run/power_ups/base_power_up.h"

class PlayerController;

namespace Whirlboom {

class EnemySpawner;
class LivingBeing;

class KillStreakEvent : public engine::Event<int> {};

class RewardController : public engine::Component {
 public:
  float timeBetweenKillsForStreak = 1;
  int minKillsForStreak = 2;
  KillStreakEvent onKillStreak;
  float powerUpKillDropChance = 0.05f;
  float killStreakDropChanceModifier = 0.02f;
  int maximumKillsWithoutPowerups = 10;
  float slowMoPerEnemyKill = 0;
  engine::Ref<EnemySpawner> enemySpawner;
  engine::Ref<PlayerController> player;
  std::vector<engine::TemplateRef> PowerUpPrefabs;
  PowerUpPickedUpEvent onPowerUpPickedUp;

  void EnemyKilled(LivingBeing* enemyBeing);
  void KillStreakHandler(int killCount);
  void RollAndDropPowerUp(engine::Vec2 spawnPosition);
  void DropPowerUp(engine::Vec2 spawnPosition);
  void PowerUpPickUpHandler(BasePowerUp* powerup);

  int killStreak() const { return _killStreak; }
  int killsSinceLastPowerupDrop() const { return _killsSinceLastPowerupDrop; }

 protected:
  void Wake() override;
  void PhysicsStep() override;

 private:
  int _killStreak = 0;
  float _timeSinceLastKill = 0;
  int _killsSinceLastPowerupDrop = 0;
  const engine::Template* _lastSpawnedPowerUpPrefab = nullptr;
};

}  // namespace Whirlboom
