/*
 * Fills the arena up to the active settings' limit, moves through the settings list as kills add
 * up, and brings in the boss at its own kill count. Each spawned enemy's onDeath leads back to
 * EnemyKilled or BossKilled, which raise the counter that Update compares with its thresholds.
 * Once the boss is out, Update spawns nothing more, though kills still count and the settings can
 * still advance.
 */
#include "combat/enemy_spawner.h"

#include <iostream>

#include "combat/living_being.h"
#include "combat/player_controller.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/data/loader.h"
#include "platform/data/reflect.h"

namespace Whirlboom {

// at() throws when the index is outside the list, so Update tests for an empty list before it
// calls this.
const EnemySpawnerSettings& EnemySpawner::activeSettings() const {
  return spawnerSettingList.at(static_cast<std::size_t>(_activeSettingsIndex));
}

void EnemySpawner::Wake() {
  // An entry states the kill count that enables it, so the first switch takes its threshold from
  // the second entry.
  if (spawnerSettingList.size() >= 2)
    _killsToSwitchToNextSettings = spawnerSettingList[1].killCountToEnable;
}

void EnemySpawner::Start() {
  if (!listenDeathOfEditorPlacedEnemies) return;
  for (engine::Object* o : engine::FindAllWithTag(enemyTag)) {
    LivingBeing* lb = o->GetComponent<LivingBeing>();
    if (!lb) {
      // Reported on standard output; the other enemies are still listened to.
      std::cout << "EnemySpawner: enemy '" << o->Path()
                << "' placed in the scene has no LivingBeing; its death will not count"
                << std::endl;
      continue;
    }
    lb->onDeath.Add(this, &EnemySpawner::EnemyKilled);
  }
}

void EnemySpawner::WarnOnce(bool& flag, const char* what) {
  if (flag) return;
  flag = true;
  engine::Log::Warning(engine::Format("EnemySpawner on '{0}': {1}", object().Path(), what));
}

void EnemySpawner::Update() {
  // At most one step is taken per frame; if the kills have passed several thresholds, the
  // following frames catch up.
  if (_enemiesKilled >= _killsToSwitchToNextSettings) {
    ++_activeSettingsIndex;
    engine::Log::Info("{0} enemies killed. Switching to new settings - {1}", _enemiesKilled,
                      _activeSettingsIndex);
    // The new threshold belongs to the entry after the one just made active. With counts 0, 10 and
    // 25, moving to index 1 sets it to 25, and moving to index 2 sets it to INT_MAX, as nothing
    // follows.
    std::size_t next = static_cast<std::size_t>(_activeSettingsIndex) + 1;
    _killsToSwitchToNextSettings =
        next < spawnerSettingList.size() ? spawnerSettingList[next].killCountToEnable : INT_MAX;
  }
  // Kills are not subtracted from this count. A dead enemy drops out at the first recount after it
  // has lost enemyTag or been destroyed, so its replacement may come some frames later.
  if (engine::Time::FrameCount() % 20 == 0)
    _enemiesOnScreen = static_cast<int>(engine::World::Current()->CountWithTag(enemyTag));
  if (_bossSpawned) return;
  // If no spawn point is free, this branch is tried again on the next frame, and ordinary spawning
  // stays off meanwhile.
  if (_enemiesKilled >= numberOfKillsToSpawnBoss) {
    SpawnBoss();
  } else if (!spawnerSettingList.empty() && _enemiesOnScreen < activeSettings().maxEnemiesAtOnce) {
    SpawnEnemy();
  }
}

engine::Object* EnemySpawner::ChooseSpawnPoint() {
  if (spawnPoints.empty()) {
    WarnOnce(_warnedNoPoint, "no spawn points");
    return nullptr;
  }
  engine::Vec2 hero;
  if (PlayerController* p = player.get()) hero = p->transform().Position().xy();
  int count = static_cast<int>(spawnPoints.size());
  int start = engine::Random::Range(0, count);
  // Cyclic search from a random start; every point is visited at most once.
  for (int k = 0; k < count; ++k) {
    // The remainder wraps the index round: with 4 points and a start of 3 the order is 3, 0, 1, 2.
    engine::Object* point = spawnPoints[static_cast<std::size_t>((start + k) % count)].get();
    if (!point) continue;
    if (engine::Vec2::Distance(point->transform.Position().xy(), hero) >= minSpawnDistanceToPlayer)
      return point;
  }
  return nullptr;  // every point is too close: try again next frame
}

void EnemySpawner::SpawnEnemy() {
  engine::Object* point = ChooseSpawnPoint();
  if (!point) return;
  const auto& prefabs = activeSettings().enemyPrefabs;
  if (prefabs.empty()) {
    WarnOnce(_warnedEmpty, "a wave has no enemy templates");
    return;
  }
  const engine::TemplateRef& t =
      prefabs[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(prefabs.size())))];
  engine::Vec3 at = point->transform.Position();
  engine::Object* enemy =
      engine::Instantiate(t, engine::Vec3{at.x, at.y, 0}, transform().Rotation());
  if (LivingBeing* lb = enemy->GetComponent<LivingBeing>())
    lb->onDeath.Add(this, &EnemySpawner::EnemyKilled);
  // Counted at once because the next recount may be many frames away, and until then each frame
  // would spawn another enemy past the limit.
  ++_enemiesOnScreen;
}

void EnemySpawner::SpawnBoss() {
  engine::Object* point = ChooseSpawnPoint();
  if (!point || !bossPrefab) return;
  engine::Vec3 at = point->transform.Position();
  engine::Object* boss =
      engine::Instantiate(bossPrefab, engine::Vec3{at.x, at.y, 0}, transform().Rotation());
  LivingBeing* lb = boss->GetComponent<LivingBeing>();
  _boss = engine::Ref<LivingBeing>(lb);
  // Listeners get null when the boss has no LivingBeing; its death then goes uncounted.
  onBossSpawned.Raise(lb);
  if (lb) lb->onDeath.Add(this, &EnemySpawner::BossKilled);
  _bossSpawned = true;
  ++_enemiesOnScreen;
}

void EnemySpawner::EnemyKilled(LivingBeing* lb) {
  ++_enemiesKilled;
  onEnemyKilled.Raise(lb);
}

// The boss counts as an ordinary kill too, so onEnemyKilled listeners hear of it as well, after
// those of onBossKilled.
void EnemySpawner::BossKilled(LivingBeing* lb) {
  ++_enemiesKilled;
  onBossKilled.Raise(lb);
  onEnemyKilled.Raise(lb);
}

WB_REGISTER_RECORD(EnemySpawnerSettings, "EnemySpawnerSettings") {
  t.WB_FIELD(killCountToEnable).WB_FIELD(enemyPrefabs).WB_FIELD(maxEnemiesAtOnce);
}

WB_REGISTER_COMPONENT(EnemySpawner, "EnemySpawner") {
  t.WB_FIELD(listenDeathOfEditorPlacedEnemies)
      .WB_FIELD(player)
      .WB_FIELD(minSpawnDistanceToPlayer)
      .WB_FIELD(spawnPoints)
      .WB_FIELD(enemyTag)
      .WB_FIELD(spawnerSettingList)
      .WB_FIELD(numberOfKillsToSpawnBoss)
      .WB_FIELD(bossPrefab)
      .Op("SpawnEnemy", &EnemySpawner::SpawnEnemy)
      .Op("SpawnBoss", &EnemySpawner::SpawnBoss);
}

}  // namespace Whirlboom
