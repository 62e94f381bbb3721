/*
 * Counts the kills reported by the spawner and decides after each one whether a power-up drops at
 * the enemy's position. EnemyKilled updates the counters first and then rolls, while PhysicsStep
 * ends a streak once no kill has come for long enough. A drop subscribes the controller to the new
 * power-up, whose pick-up is then passed on through the controller's own onPowerUpPickedUp.
 */
#include "run/reward_controller.h"

#include "combat/enemy_spawner.h"
#include "combat/living_being.h"
#include "combat/player_controller.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/data/event_binding.h"
#include "platform/data/loader.h"
#include "platform/data/reflect.h"

namespace Whirlboom {

void RewardController::Wake() {
  if (EnemySpawner* s = enemySpawner.get())
    s->onEnemyKilled.Add(this, &RewardController::EnemyKilled);
  onKillStreak.Add(this, &RewardController::KillStreakHandler);
}

void RewardController::PhysicsStep() {
  _timeSinceLastKill += engine::Time::PhysicsStepLength();
  // A kill puts the timer back to 0, so a streak is reported once, when it ends, with its final
  // count: with the defaults, three kills half a second apart raise onKillStreak with 3 just over
  // a second after the last.
  if (_timeSinceLastKill > timeBetweenKillsForStreak) {
    if (_killStreak >= minKillsForStreak) onKillStreak.Raise(_killStreak);
    _killStreak = 0;
    _timeSinceLastKill = 0;
  }
}

void RewardController::KillStreakHandler(int killCount) {
  engine::Log::Info("Kill streak {0}x!", killCount);
}

void RewardController::EnemyKilled(LivingBeing* enemyBeing) {
  _timeSinceLastKill = 0;
  ++_killStreak;
  ++_killsSinceLastPowerupDrop;
  if (PlayerController* p = player.get()) p->AwardWithSlowMo(slowMoPerEnemyKill);
  engine::Vec2 at = enemyBeing ? enemyBeing->transform().Position().xy() : engine::Vec2{};
  RollAndDropPowerUp(at);
}

void RewardController::RollAndDropPowerUp(engine::Vec2 spawnPosition) {
  // The kill just made is already counted, so with the default of 10, ten kills in a row can fail
  // their roll and the eleventh drops without one.
  if (_killsSinceLastPowerupDrop > maximumKillsWithoutPowerups) {
    engine::Log::Info("Spawning powerup since there was {0} kills since last powerup",
                      _killsSinceLastPowerupDrop);
    DropPowerUp(spawnPosition);
    return;
  }
  float chance = powerUpKillDropChance;
  // With the defaults, a streak of 3 gives 0.05 + 0.02 * 3 = 0.11, while a lone kill keeps 0.05.
  if (_killStreak >= minKillsForStreak) chance += killStreakDropChanceModifier * _killStreak;
  float rolled = engine::Random::Range(0.0f, 1.0f);
  if (rolled > chance) return;
  engine::Log::Info("Successfull roll: chance {0}, rolled {1}", chance, rolled);
  DropPowerUp(spawnPosition);
}

void RewardController::DropPowerUp(engine::Vec2 spawnPosition) {
  if (PowerUpPrefabs.empty()) {
    engine::Log::Warning("RewardController has no power-up templates to drop");
    return;
  }
  int count = static_cast<int>(PowerUpPrefabs.size());
  int index = engine::Random::Range(0, count);
  // A repeat moves to the entry before it, wrapping at the front: with 4 templates, index 0
  // becomes 3. With a single template the index stays 0 and the same one drops again.
  if (PowerUpPrefabs[static_cast<std::size_t>(index)].get() == _lastSpawnedPowerUpPrefab) {
    engine::Log::Info(
        "Reward System rolled the same powerUp as the previous one. Dropping another one.");
    index = index == 0 ? count - 1 : index - 1;
  }
  const engine::TemplateRef& t = PowerUpPrefabs[static_cast<std::size_t>(index)];
  engine::Object* copy =
      engine::Instantiate(t, engine::Vec3{spawnPosition.x, spawnPosition.y, 0}, 0.0f);
  if (auto* pu = copy->GetComponent<BasePowerUp>())
    pu->onPowerUpPickedUp.Add(this, &RewardController::PowerUpPickUpHandler);
  _killsSinceLastPowerupDrop = 0;
  _lastSpawnedPowerUpPrefab = t.get();
}

void RewardController::PowerUpPickUpHandler(BasePowerUp* powerup) {
  powerup->onPowerUpPickedUp.Remove(this, &RewardController::PowerUpPickUpHandler);
  onPowerUpPickedUp.Raise(powerup);
}

WB_REGISTER_COMPONENT(RewardController, "RewardController") {
  t.WB_FIELD(timeBetweenKillsForStreak)
      .WB_FIELD(minKillsForStreak)
      .WB_FIELD(powerUpKillDropChance)
      .WB_FIELD(killStreakDropChanceModifier)
      .WB_FIELD(maximumKillsWithoutPowerups)
      .WB_FIELD(slowMoPerEnemyKill)
      .WB_FIELD(enemySpawner)
      .WB_FIELD(player)
      .WB_FIELD(PowerUpPrefabs)
      .WB_FIELD(onKillStreak);
}

}  // namespace Whirlboom
