// The real arena under load against Box2D alone: 200 live goblins closing in on the hero and
// 300 pellets in flight (topped up every frame as pellets end), one whole headless frame of the
// game, compared in the same run with Box2D stepping the same bodies by itself.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <vector>

#include "combat/living_being.h"
#include "combat/projectile.h"
#include "platform/core/random.h"
#include "platform/core/world.h"
#include "platform/data/loader.h"
#include "platform/physics/physics.h"
#include "run/player_preferences.h"

namespace {

using namespace engine;

constexpr int kEnemies = 200;
constexpr int kProjectiles = 300;
constexpr float kHalfW = 5.5f, kHalfH = 9.5f;  // the arena's floor

int LiveProjectiles(World& w) {
  int n = 0;
  for (const auto& o : w.Objects())
    if (!o->IsDestroyed() && o->GetComponent<Whirlboom::Projectile>()) ++n;
  return n;
}

void FireFromHero(Object* hero, const Template& pellet) {
  Vec2 dir = DirectionOf(Random::Range(0.0f, 360.0f));
  Object* p = Instantiate(pellet);
  auto* proj = p->GetComponent<Whirlboom::Projectile>();
  proj->range = 100;
  proj->maxPierceThroughTimes = 1000000;  // through the crowd to a wall

  proj->damage = 1;
  proj->startingSpeed = 14;
  proj->startingDirection = dir;
  p->transform.SetPosition(hero->transform.Position() + Vec3(dir * 0.6f));
  proj->Fire();
}

// The arena with the spawner off, the hero untouchable, 200 goblins that cannot die (and leave
// no splashes), settled for half a second.
bool SetUpArena(World& world, Object** hero, const Template** pellet) {
  // A run after the intro: the arena's own frame, not the tutorial's.
  Whirlboom::Storage::PlayerPreferences::SetIntroFinished(true);
  InstallSceneLoading(world);
  if (!world.LoadSceneNow("Game")) return false;
  for (const auto& o : world.Objects())
    if (o->Name() == "EnemySpawner") o->SetActive(false);
  *hero = world.FindWithTag("Player");
  (*hero)->GetComponent<Whirlboom::LivingBeing>()->invincible = true;
  const Template& goblin = Templates::Get("Goblin");
  *pellet = &Templates::Get("Projectile_Pellet");
  for (int i = 0; i < kEnemies; ++i) {
    Vec3 at{Random::Range(-kHalfW + 0.5f, kHalfW - 0.5f),
            Random::Range(-kHalfH + 0.5f, kHalfH - 0.5f), 0};
    Object* g = Instantiate(goblin, at);
    auto* lb = g->GetComponent<Whirlboom::LivingBeing>();
    lb->invincible = true;
    lb->hitAnimationPrefab = engine::TemplateRef();
  }
  for (int i = 0; i < 30; ++i) world.RunFrame(1.0f / 60);
  return true;
}

void TopUp(World& world, Object* hero, const Template& pellet) {
  int missing = kProjectiles - LiveProjectiles(world);
  for (int i = 0; i < missing; ++i) FireFromHero(hero, pellet);
}

void BM_ArenaFrame200Enemies300Projectiles(benchmark::State& state) {
  Random::Seed(3);
  World world;
  Object* hero = nullptr;
  const Template* pellet = nullptr;
  if (!SetUpArena(world, &hero, &pellet)) {
    state.SkipWithError("the arena does not load");
    return;
  }
  for (auto _ : state) {
    TopUp(world, hero, *pellet);
    world.RunFrame(1.0f / 60);
  }
  state.counters["objects"] = static_cast<double>(world.ObjectCount());
}
BENCHMARK(BM_ArenaFrame200Enemies300Projectiles)->Unit(benchmark::kMillisecond);

// Box2D alone on the very same bodies: the arena's own Box2D world, stepped by itself in the
// same state (each iteration first lets one game frame run, untimed, so the crowd and the
// pellets keep moving as in the game).
void BM_ArenaBox2DStepAlone(benchmark::State& state) {
  Random::Seed(3);
  World world;
  Object* hero = nullptr;
  const Template* pellet = nullptr;
  if (!SetUpArena(world, &hero, &pellet)) {
    state.SkipWithError("the arena does not load");
    return;
  }
  auto* box2d = static_cast<b2World*>(world.GetService<PhysicsSystem>().NativeWorld());
  for (auto _ : state) {
    state.PauseTiming();
    TopUp(world, hero, *pellet);
    world.RunFrame(1.0f / 60);
    state.ResumeTiming();
    box2d->Step(1.0f / 60, 8, 3);
  }
  state.counters["contacts"] = box2d->GetContactCount();
}
BENCHMARK(BM_ArenaBox2DStepAlone)->Unit(benchmark::kMillisecond);

}  // namespace
