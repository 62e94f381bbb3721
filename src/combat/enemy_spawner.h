// The arena's one source of enemies and keeper of the kill count: waves switch at their kill
// thresholds, live enemies are topped up to the wave's limit at spawn points away from the
// hero, and the boss comes after enough kills.
#pragma once

#include <climits>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/data/template_ref.h"

class PlayerController;

namespace Whirlboom {

class LivingBeing;

class EnemyKilledEvent : public engine::Event<LivingBeing*> {};
class BossSpawnedEvent : public engine::Event<LivingBeing*> {};
class BossKilledEvent : public engine::Event<LivingBeing*> {};

struct EnemySpawnerSettings {
  int killCountToEnable = 0;  // not used for the first wave
  std::vector<engine::TemplateRef> enemyPrefabs;
  int maxEnemiesAtOnce = 0;
};

class EnemySpawner : public engine::Component {
 public:
  bool listenDeathOfEditorPlacedEnemies = true;
  engine::Ref<PlayerController> player;
  float minSpawnDistanceToPlayer = 3;
  std::vector<engine::Ref<engine::Object>> spawnPoints;
  std::string enemyTag;
  std::vector<EnemySpawnerSettings> spawnerSettingList;
  int numberOfKillsToSpawnBoss = 0;
  engine::TemplateRef bossPrefab;

  EnemyKilledEvent onEnemyKilled;
  BossSpawnedEvent onBossSpawned;
  BossKilledEvent onBossKilled;

  int enemiesKilled() const { return _enemiesKilled; }
  int enemiesOnScreen() const { return _enemiesOnScreen; }
  int activeSettingsIndex() const { return _activeSettingsIndex; }
  const EnemySpawnerSettings& activeSettings() const;
  bool bossSpawned() const { return _bossSpawned; }
  LivingBeing* boss() const { return _boss.get(); }

  void EnemyKilled(LivingBeing* lb);
  void BossKilled(LivingBeing* lb);
  void SpawnEnemy();
  void SpawnBoss();

 protected:
  void Wake() override;
  void Start() override;
  void Update() override;

 private:
  // The spawn point to use, or null when none is far enough from the hero this frame.
  engine::Object* ChooseSpawnPoint();
  void WarnOnce(bool& flag, const char* what);

  int _enemiesKilled = 0;
  int _enemiesOnScreen = 0;
  int _activeSettingsIndex = 0;
  int _killsToSwitchToNextSettings = INT_MAX;
  engine::Ref<LivingBeing> _boss;
  bool _bossSpawned = false;
  bool _warnedNoPoint = false, _warnedEmpty = false;
};

}  // namespace Whirlboom
