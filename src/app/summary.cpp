#include "app/summary.h"

#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>

#include "combat/enemy_spawner.h"
#include "combat/living_being.h"
#include "combat/player_controller.h"
#include "combat/projectile.h"
#include "platform/core/time.h"

namespace app {
namespace {

struct Tally {
  std::size_t maxLiveObjects = 0;
  engine::Ref<Whirlboom::EnemySpawner> spawner;
  bool bossSpawned = false;
  bool bossKilled = false;
  engine::Ref<::PlayerController> hero;  // the one whose shots are counted
  long long shots = 0;
};

}  // namespace

void InstallSummary(engine::Runtime& runtime) {
  auto tally = std::make_shared<Tally>();
  runtime.afterFrame.push_back([tally](engine::Runtime& rt) {
    engine::World& w = rt.world();
    tally->maxLiveObjects = std::max(tally->maxLiveObjects, w.ObjectCount());
    if (!tally->spawner) {
      for (const auto& o : w.Objects())
        if (auto* s = o->GetComponent<Whirlboom::EnemySpawner>()) {
          tally->spawner = engine::Ref<Whirlboom::EnemySpawner>(s);
          break;
        }
    }
    if (!tally->hero) {
      // A new hero after a restart is counted on top.
      engine::Object* o = w.FindWithTag("Player");
      if (auto* pc = o ? o->GetComponent<::PlayerController>() : nullptr) {
        tally->hero = engine::Ref<::PlayerController>(pc);
        pc->onFired.Add(pc, [tally] { ++tally->shots; });
      }
    }
    if (Whirlboom::EnemySpawner* s = tally->spawner.get()) {
      if (s->bossSpawned()) tally->bossSpawned = true;
      if (tally->bossSpawned && (!s->boss() || !s->boss()->IsAlive())) tally->bossKilled = true;
    }
  });
  runtime.onExit.push_back([tally](engine::Runtime& rt) {
    engine::World& w = rt.world();
    int projectiles = 0;
    for (const auto& o : w.Objects())
      if (!o->IsDestroyed() && o->GetComponent<Whirlboom::Projectile>()) ++projectiles;
    nlohmann::json j;
    j["frames"] = w.time().frameCount;
    j["gameSeconds"] = w.time().scaledTime;
    j["realSeconds"] = w.time().realTime;
    Whirlboom::EnemySpawner* s = tally->spawner.get();
    j["kills"] = s ? s->enemiesKilled() : 0;
    j["shots"] = tally->shots;
    engine::Object* hero = w.FindWithTag("Player");
    auto* lb = hero ? hero->GetComponent<Whirlboom::LivingBeing>() : nullptr;
    j["heroHealth"] = lb ? lb->health : 0;
    j["liveEnemies"] = w.FindAllWithTag("Enemy").size();
    j["liveProjectiles"] = projectiles;
    j["liveObjects"] = w.ObjectCount();
    j["maxLiveObjects"] = tally->maxLiveObjects;
    j["bossSpawned"] = tally->bossSpawned;
    j["bossKilled"] = tally->bossKilled;
    std::printf("%s\n", j.dump().c_str());
    std::fflush(stdout);
  });
}

}  // namespace app
