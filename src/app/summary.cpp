#include "app/summary.h"

#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <utility>

#include "combat/enemy_ai.h"
#include "combat/enemy_spawner.h"
#include "combat/living_being.h"
#include "combat/player_controller.h"
#include "combat/projectile.h"
#include "platform/core/heap_count.h"
#include "platform/core/time.h"
#include "run/gif_recorder.h"
#include "run/level_controller.h"
#include "story/cut_scene_director.h"

namespace app {
namespace {

// The frames of each scene load left out of the allocation count: its loading, first copies of
// every template, pools and lists growing to their working size.
constexpr long long kWarmUpFrames = 600;

struct Tally {
  std::size_t maxLiveObjects = 0;
  // Main-thread heap allocations: at the end of the latest frame, and those of the frames
  // past their scene's warm-up (the counted frames).
  std::uint64_t allocationsNow = 0;
  std::uint64_t countedAllocations = 0;
  long long countedFrames = 0;
  long long sceneLoadFrame = 0;  // the frame count when the current scene was loaded
  engine::Ref<Whirlboom::EnemySpawner> spawner;
  engine::Ref<Whirlboom::LevelController> level;
  int maxEnemies = 0;  // goblins alive at once, at the most
  int kills = 0;       // of the runs before the current one
  int lastKills = 0;   // of the current one, as last seen
  int runs = 0, deaths = 0, victories = 0;
  bool bossSpawned = false;
  bool bossKilled = false;
  // Real seconds: the current run's start, its end (game over or victory; -1 while it goes on),
  // and how long the first run that met the boss took to bring him.
  double runStart = 0;
  double runEnd = -1;
  double secondsToBoss = -1;
  engine::Ref<::PlayerController> hero;  // the one whose shots are counted
  long long shots = 0;
  // The intro's first fight: not met (-1), under way (0), won (1, its goblin died in it).
  engine::Ref<Whirlboom::CutScenes::CutSceneDirector> director, watched;
  int tutorialFight = -1;
};

// Follows the intro's first fight once the story has taken the arena over.
void WatchTutorial(Tally& tally) {
  Whirlboom::CutScenes::CutSceneDirector* d = tally.director.get();
  if (!d || d == tally.watched.get() || tally.tutorialFight == 1 || !d->CutScenePlaying()) return;
  tally.watched = tally.director;
  _local::Scripts::EnemyAI* goblin = d->firstGoblin.get();
  auto* lb = goblin ? goblin->object().GetComponent<Whirlboom::LivingBeing>() : nullptr;
  if (!lb) return;
  tally.tutorialFight = 0;
  lb->onDeath.Add(lb, [&tally](Whirlboom::LivingBeing*) {
    const auto* director = tally.director.get();
    if (director && director->CutScenePlaying()) tally.tutorialFight = 1;
  });
}

// Each arena scene brings its own spawner and level controller: follow the new ones.
void FindRun(engine::World& w, Tally& tally) {
  for (const auto& o : w.Objects()) {
    if (o->IsDestroyed()) continue;
    if (!tally.spawner)
      if (auto* s = o->GetComponent<Whirlboom::EnemySpawner>()) {
        tally.spawner = engine::Ref<Whirlboom::EnemySpawner>(s);
        // Counted when he dies, not from his health: it reads 0 until his start has run.
        s->onBossKilled.Add(s, [&tally](Whirlboom::LivingBeing*) { tally.bossKilled = true; });
      }
    if (!tally.director)
      if (auto* d = o->GetComponent<Whirlboom::CutScenes::CutSceneDirector>())
        tally.director = engine::Ref<Whirlboom::CutScenes::CutSceneDirector>(d);
    if (!tally.level)
      if (auto* l = o->GetComponent<Whirlboom::LevelController>()) {
        tally.level = engine::Ref<Whirlboom::LevelController>(l);
        ++tally.runs;
        tally.runStart = w.time().realTime;
        tally.runEnd = -1;
        l->OnPlayerDeath.Add(l, [&tally] { ++tally.deaths; });
        l->OnGameOver.Add(l, [&tally] { tally.runEnd = engine::Time::RealtimeSinceStartup(); });
        l->OnVictory.Add(l, [&tally] {
          ++tally.victories;
          tally.runEnd = engine::Time::RealtimeSinceStartup();
        });
      }
  }
}

}  // namespace

void InstallSummary(engine::Runtime& runtime) {
  auto tally = std::make_shared<Tally>();
  runtime.onWorldCreated.push_back([tally](engine::Runtime& rt) {
    engine::World& w = rt.world();
    w.sceneLoaded.Add([tally, &w](const engine::SceneInfo&, engine::LoadSceneMode) {
      tally->sceneLoadFrame = w.time().frameCount;
    });
  });
  runtime.afterFrame.push_back([tally](engine::Runtime& rt) {
    engine::World& w = rt.world();
    const long long frame = w.time().frameCount;
    // A short run counts the second half of its first scene.
    const long long warmUp =
        rt.options().frames ? std::min(kWarmUpFrames, *rt.options().frames / 2) : kWarmUpFrames;
    const std::uint64_t before =
        std::exchange(tally->allocationsNow, engine::HeapCount::ThisThread());
    if (frame - tally->sceneLoadFrame > warmUp) {
      tally->countedAllocations += tally->allocationsNow - before;
      ++tally->countedFrames;
    }
    tally->maxLiveObjects = std::max(tally->maxLiveObjects, w.ObjectCount());
    if (!tally->hero) {
      // A new hero after a restart is counted on top.
      engine::Object* o = w.FindWithTag("Player");
      if (auto* pc = o ? o->GetComponent<::PlayerController>() : nullptr) {
        tally->hero = engine::Ref<::PlayerController>(pc);
        pc->onFired.Add(pc, [tally] { ++tally->shots; });
      }
    }
    if (Whirlboom::EnemySpawner* s = tally->spawner.get()) {
      if (s->bossSpawned() && !tally->bossSpawned) {
        tally->bossSpawned = true;
        tally->secondsToBoss = w.time().realTime - tally->runStart;
      }
      tally->lastKills = s->enemiesKilled();
      tally->maxEnemies = std::max(tally->maxEnemies, s->enemiesOnScreen());
    } else if (tally->lastKills > 0) {
      tally->kills += std::exchange(tally->lastKills, 0);
    }
    if (!tally->spawner || !tally->level || !tally->director) FindRun(w, *tally);
    WatchTutorial(*tally);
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
    j["kills"] = tally->kills + tally->lastKills;
    j["shots"] = tally->shots;
    engine::Object* hero = w.FindWithTag("Player");
    auto* lb = hero ? hero->GetComponent<Whirlboom::LivingBeing>() : nullptr;
    j["heroHealth"] = lb ? lb->health : 0;
    j["liveEnemies"] = w.FindAllWithTag("Enemy").size();
    j["liveProjectiles"] = projectiles;
    j["liveObjects"] = w.ObjectCount();
    j["maxLiveObjects"] = tally->maxLiveObjects;
    j["maxEnemies"] = tally->maxEnemies;
    j["bossSpawned"] = tally->bossSpawned;
    j["bossKilled"] = tally->bossKilled;
    // Of the latest run: from its start to its game over or victory, or to the exit.
    const double end = tally->runEnd >= 0 ? tally->runEnd : w.time().realTime;
    j["survivalSeconds"] = tally->runs > 0 ? end - tally->runStart : 0.0;
    if (tally->secondsToBoss >= 0)
      j["secondsToBoss"] = tally->secondsToBoss;
    else
      j["secondsToBoss"] = nullptr;
    // Whether the intro's first fight was won; null when no run met it.
    if (tally->tutorialFight >= 0)
      j["tutorialWon"] = tally->tutorialFight == 1;
    else
      j["tutorialWon"] = nullptr;
    j["runs"] = tally->runs;
    j["deaths"] = tally->deaths;
    j["victories"] = tally->victories;
    const engine::ClipRef clip = GifRecorder::LatestClip();
    j["clipFrames"] = clip ? clip->FrameCount() : 0;
    // Main-thread heap allocations per counted frame (null when no frame was counted).
    j["countedFrames"] = tally->countedFrames;
    if (tally->countedFrames > 0)
      j["allocationsPerFrame"] = static_cast<double>(tally->countedAllocations) /
                                 static_cast<double>(tally->countedFrames);
    else
      j["allocationsPerFrame"] = nullptr;
    std::printf("%s\n", j.dump().c_str());
    std::fflush(stdout);
  });
}

}  // namespace app
