#include "app/summary.h"

#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>

#include "combat/enemy_spawner.h"
#include "combat/living_being.h"
#include "combat/projectile.h"
#include "platform/core/heap_count.h"
#include "platform/core/time.h"

namespace app {
namespace {

// Frames left out of the allocation count: loading, first copies of every template, pools and
// lists growing to their working size.
constexpr long long kWarmUpFrames = 600;

struct Tally {
  std::size_t maxLiveObjects = 0;
  // Heap allocations of the main thread at the end of the warm-up and of the latest frame.
  std::uint64_t allocationsAtWarmUp = 0;
  std::uint64_t allocationsNow = 0;
  long long warmUpFrame = -1;
  long long lastFrame = 0;
  engine::Ref<Whirlboom::EnemySpawner> spawner;
  bool bossSpawned = false;
  bool bossKilled = false;
};

}  // namespace

void InstallSummary(engine::Runtime& runtime) {
  auto tally = std::make_shared<Tally>();
  runtime.afterFrame.push_back([tally](engine::Runtime& rt) {
    engine::World& w = rt.world();
    const long long frame = w.time().frameCount;
    // A short run counts its second half.
    const long long warmUp =
        rt.options().frames ? std::min(kWarmUpFrames, *rt.options().frames / 2) : kWarmUpFrames;
    if (frame == warmUp) {
      tally->warmUpFrame = frame;
      tally->allocationsAtWarmUp = engine::HeapCount::ThisThread();
    }
    tally->lastFrame = frame;
    tally->allocationsNow = engine::HeapCount::ThisThread();
    tally->maxLiveObjects = std::max(tally->maxLiveObjects, w.ObjectCount());
    if (!tally->spawner) {
      for (const auto& o : w.Objects())
        if (auto* s = o->GetComponent<Whirlboom::EnemySpawner>()) {
          tally->spawner = engine::Ref<Whirlboom::EnemySpawner>(s);
          break;
        }
    }
    if (Whirlboom::EnemySpawner* s = tally->spawner.get()) {
      if (s->bossSpawned()) tally->bossSpawned = true;
      if (tally->bossSpawned && (!s->boss() || !s->boss()->IsAlive())) tally->bossKilled = true;
    }
  });
  runtime.onExit.push_back([tally](engine::Runtime& rt) {
    engine::World& w = rt.world();
    std::vector<Whirlboom::Projectile*> found;
    w.FindComponents(&found);
    int projectiles = 0;
    for (Whirlboom::Projectile* p : found)
      if (p->object().GetComponent<Whirlboom::Projectile>() == p) ++projectiles;
    nlohmann::json j;
    j["frames"] = w.time().frameCount;
    j["gameSeconds"] = w.time().scaledTime;
    j["realSeconds"] = w.time().realTime;
    Whirlboom::EnemySpawner* s = tally->spawner.get();
    j["kills"] = s ? s->enemiesKilled() : 0;
    engine::Object* hero = w.FindWithTag("Player");
    auto* lb = hero ? hero->GetComponent<Whirlboom::LivingBeing>() : nullptr;
    j["heroHealth"] = lb ? lb->health : 0;
    j["liveEnemies"] = w.FindAllWithTag("Enemy").size();
    j["liveProjectiles"] = projectiles;
    j["liveObjects"] = w.ObjectCount();
    j["maxLiveObjects"] = tally->maxLiveObjects;
    j["bossSpawned"] = tally->bossSpawned;
    j["bossKilled"] = tally->bossKilled;
    // Main-thread heap allocations per frame after the warm-up (null when the run was too short).
    if (tally->warmUpFrame >= 0 && tally->lastFrame > tally->warmUpFrame) {
      const double n = static_cast<double>(tally->allocationsNow - tally->allocationsAtWarmUp);
      j["allocationsPerFrame"] = n / static_cast<double>(tally->lastFrame - tally->warmUpFrame);
    } else {
      j["allocationsPerFrame"] = nullptr;
    }
    std::printf("%s\n", j.dump().c_str());
    std::fflush(stdout);
  });
}

}  // namespace app
