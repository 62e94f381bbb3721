// The crowded arena as it plays, against Box2D alone. The real Game scene with its spawner on
// (every wave allowed 200 goblins, no boss), an untouchable hero, and 300 pellets in flight:
// one pellet in twenty is a real shot that kills the goblin it meets (its splash, blood decal,
// body, sometimes a power-up), the others fly through the crowd to the walls. Timed: the
// game's whole frame (World::RunFrame and the CPU half of drawing it). Untimed: topping the
// pellets up, and mirroring the arena's bodies into a bare b2World with nothing of ours
// attached, which is then stepped by itself in the same state. Counters: the game frame's
// median and 99th percentile, Box2D's median, their ratio, heap allocations per game frame.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "app/bot.h"
#include "combat/enemy_spawner.h"
#include "combat/living_being.h"
#include "combat/projectile.h"
#include "platform/core/heap_count.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/world.h"
#include "platform/data/loader.h"
#include "platform/physics/physics.h"
#include "platform/render/frame_builder.h"
#include "prefs/player_preferences.h"

namespace {

using namespace engine;
using Clock = std::chrono::steady_clock;

constexpr int kEnemies = 200;
constexpr int kProjectiles = 300;
constexpr int kRealShotEvery = 20;

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const auto i = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
  return v[std::min(i, v.size() - 1)];
}

// A b2World holding a copy of every body of another one: same type, placement, velocity,
// mass, damping, flags and fixtures, no user data and no listener.
class Box2DMirror {
 public:
  static constexpr float kTolerance = 1e-5f;
  Box2DMirror() : world_(b2Vec2(0, 0)) {}

  b2World& World() { return world_; }

  void Sync(const b2World& game) {
    world_.SetAllowSleeping(game.GetAllowSleeping());
    world_.SetContinuousPhysics(game.GetContinuousPhysics());
    world_.SetWarmStarting(game.GetWarmStarting());
    ++generation_;
    for (const b2Body* g = game.GetBodyList(); g; g = g->GetNext()) {
      Entry& e = bodies_[g];
      if (!e.body || e.signature != Signature(g)) {
        if (e.body) world_.DestroyBody(e.body);
        e.body = Copy(g);
        e.signature = Signature(g);
      }
      e.seen = generation_;
      b2Body* m = e.body;
      // Bodies that went their own small way since the last step are put back; a few
      // hundredths of a millimetre are let be, since every placement set by hand makes Box2D
      // look for new contacts, work the game's own step does not do.
      const b2Vec2 dp = m->GetPosition() - g->GetPosition();
      if (dp.LengthSquared() > kTolerance * kTolerance ||
          std::fabs(m->GetAngle() - g->GetAngle()) > kTolerance)
        m->SetTransform(g->GetPosition(), g->GetAngle());
      m->SetLinearVelocity(g->GetLinearVelocity());
      m->SetAngularVelocity(g->GetAngularVelocity());
      if (m->IsEnabled() != g->IsEnabled()) m->SetEnabled(g->IsEnabled());
      if (m->IsAwake() != g->IsAwake()) m->SetAwake(g->IsAwake());
    }
    for (auto it = bodies_.begin(); it != bodies_.end();) {
      if (it->second.seen != generation_) {
        world_.DestroyBody(it->second.body);
        it = bodies_.erase(it);
      } else {
        ++it;
      }
    }
  }

 private:
  struct Entry {
    b2Body* body = nullptr;
    std::vector<float> signature;
    unsigned seen = 0;
  };

  // Everything a body's copy is made from, so that a change rebuilds it.
  static std::vector<float> Signature(const b2Body* g) {
    std::vector<float> s{static_cast<float>(g->GetType()),
                         g->IsBullet() ? 1.0f : 0.0f,
                         g->IsFixedRotation() ? 1.0f : 0.0f,
                         g->GetMass(),
                         g->GetInertia(),
                         g->GetLinearDamping(),
                         g->GetAngularDamping(),
                         g->IsSleepingAllowed() ? 1.0f : 0.0f};
    for (const b2Fixture* f = g->GetFixtureList(); f; f = f->GetNext()) {
      s.push_back(static_cast<float>(f->GetType()));
      s.push_back(f->IsSensor() ? 1.0f : 0.0f);
      s.push_back(f->GetShape()->m_radius);
      if (f->GetType() == b2Shape::e_circle) {
        const auto* c = static_cast<const b2CircleShape*>(f->GetShape());
        s.push_back(c->m_p.x);
        s.push_back(c->m_p.y);
      } else if (f->GetType() == b2Shape::e_polygon) {
        const auto* p = static_cast<const b2PolygonShape*>(f->GetShape());
        for (int i = 0; i < p->m_count; ++i) {
          s.push_back(p->m_vertices[i].x);
          s.push_back(p->m_vertices[i].y);
        }
      }
    }
    return s;
  }

  b2Body* Copy(const b2Body* g) {
    b2BodyDef def;
    def.type = g->GetType();
    def.position = g->GetPosition();
    def.angle = g->GetAngle();
    def.linearDamping = g->GetLinearDamping();
    def.angularDamping = g->GetAngularDamping();
    def.gravityScale = g->GetGravityScale();
    def.fixedRotation = g->IsFixedRotation();
    def.bullet = g->IsBullet();
    def.allowSleep = g->IsSleepingAllowed();
    def.awake = g->IsAwake();
    def.enabled = g->IsEnabled();
    b2Body* m = world_.CreateBody(&def);
    for (const b2Fixture* f = g->GetFixtureList(); f; f = f->GetNext()) {
      b2FixtureDef fd;
      fd.shape = f->GetShape();
      fd.friction = f->GetFriction();
      fd.restitution = f->GetRestitution();
      fd.isSensor = f->IsSensor();
      fd.filter = f->GetFilterData();
      fd.density = 0;
      m->CreateFixture(&fd);
    }
    b2MassData md;
    g->GetMassData(&md);
    if (g->GetType() == b2_dynamicBody) m->SetMassData(&md);
    return m;
  }

  b2World world_;
  std::unordered_map<const b2Body*, Entry> bodies_;
  unsigned generation_ = 0;
};

struct CrowdedArena {
  World world;
  Object* hero = nullptr;
  const Template* pellet = nullptr;
  Whirlboom::EnemySpawner* spawner = nullptr;
  std::vector<Ref<Object>> pellets;
  FrameBuilder builder;
  int fired = 0;

  bool SetUp() {
    Log::SetMinLevel(LogLevel::Warning);  // the game's info lines would flood the report
    Random::Seed(3);
    // A run after the intro: the arena's own frame, not the tutorial's.
    Whirlboom::Storage::PlayerPreferences::SetIntroFinished(true);
    InstallSceneLoading(world);
    if (!world.LoadSceneNow("Game")) return false;
    hero = world.FindWithTag("Player");
    if (!hero) return false;
    hero->GetComponent<Whirlboom::LivingBeing>()->invincible = true;
    for (const auto& o : world.Objects())
      if (auto* s = o->GetComponent<Whirlboom::EnemySpawner>()) spawner = s;
    if (!spawner) return false;
    for (auto& wave : spawner->spawnerSettingList) wave.maxEnemiesAtOnce = kEnemies;
    spawner->numberOfKillsToSpawnBoss = INT_MAX;
    pellet = &Templates::Get("Projectile_Pellet");
    // Until the crowd is full and every pool and list has its working size: the count of
    // live objects swings by a tenth for a while after the crowd fills (corpses, drops,
    // effects), and its peaks grow the lists, so the warm-up runs through several of them.
    for (int i = 0; i < 2400; ++i) Frame();
    return true;
  }

  void Fire() {
    const Vec2 dir = DirectionOf(Random::Range(0.0f, 360.0f));
    Object* p = Instantiate(*pellet);
    auto* proj = p->GetComponent<Whirlboom::Projectile>();
    proj->range = 12;
    proj->damage = 1;
    proj->startingSpeed = 15;
    proj->startingDirection = dir;
    if (++fired % kRealShotEvery != 0) proj->enemyTag = "Nobody";
    p->transform.SetPosition(hero->transform.Position() + Vec3(dir * 0.6f));
    proj->Fire();
    pellets.emplace_back(p);
  }

  void TopUp() {
    std::erase_if(pellets, [](const Ref<Object>& r) { return !r || r->IsDestroyed(); });
    while (static_cast<int>(pellets.size()) < kProjectiles) Fire();
  }

  void Frame() {
    TopUp();
    world.RunFrame(1.0f / 60);
    builder.Build(world, 540, 960);
  }

  int LiveEnemies() const { return static_cast<int>(world.FindAllWithTag("Enemy").size()); }
};

void BM_ArenaCrowdedFrame(benchmark::State& state) {
  CrowdedArena arena;
  if (!arena.SetUp()) {
    state.SkipWithError("the arena does not load");
    return;
  }
  auto* game = static_cast<b2World*>(arena.world.GetService<PhysicsSystem>().NativeWorld());
  Box2DMirror mirror;
  std::vector<double> frameMs, box2dMs;
  frameMs.reserve(1 << 16);
  box2dMs.reserve(1 << 16);
  std::uint64_t allocations = 0;
  PhysicsSystem& physics = arena.world.GetService<PhysicsSystem>();
  std::vector<double> insideMs;
  insideMs.reserve(1 << 16);
  long long enemies = 0, kills = arena.spawner->enemiesKilled(), frames = 0;
  for (auto _ : state) {
    arena.TopUp();
    const auto allocationsBefore = HeapCount::ThisThread();
    const double insideBefore = physics.Box2DSeconds();
    const auto a = Clock::now();
    arena.world.RunFrame(1.0f / 60);
    arena.builder.Build(arena.world, 540, 960);
    const auto b = Clock::now();
    allocations += HeapCount::ThisThread() - allocationsBefore;
    const double ms = std::chrono::duration<double, std::milli>(b - a).count();
    state.SetIterationTime(ms / 1000);

    mirror.Sync(*game);
    const auto c = Clock::now();
    mirror.World().Step(kPhysicsBaseStep, 8, 3);
    const auto d = Clock::now();
    if (frameMs.size() < frameMs.capacity()) {
      frameMs.push_back(ms);
      box2dMs.push_back(std::chrono::duration<double, std::milli>(d - c).count());
      insideMs.push_back((physics.Box2DSeconds() - insideBefore) * 1000);
    }
    enemies += arena.LiveEnemies();
    ++frames;
  }
  const double frame50 = Percentile(frameMs, 0.5), box2d50 = Percentile(box2dMs, 0.5);
  state.counters["frame_ms"] = frame50;
  state.counters["frame_p99_ms"] = Percentile(frameMs, 0.99);
  state.counters["box2d_ms"] = box2d50;
  // Box2D's own step inside the game's frame, with our contact listener: a check that the
  // bare world does the same work.
  state.counters["box2d_in_frame_ms"] = Percentile(insideMs, 0.5);
  state.counters["ratio"] = box2d50 > 0 ? frame50 / box2d50 : 0;
  state.counters["allocs/frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
  state.counters["goblins"] = static_cast<double>(enemies) / static_cast<double>(frames);
  state.counters["kills/s"] = static_cast<double>(arena.spawner->enemiesKilled() - kills) * 60 /
                              static_cast<double>(frames);
  state.counters["objects"] = static_cast<double>(arena.world.ObjectCount());
  state.counters["bodies"] = game->GetBodyCount();
}
// A fixed number of frames, so that every run measures the same stretch of play.
BENCHMARK(BM_ArenaCrowdedFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1500);

}  // namespace

namespace {

using namespace engine;

// The bot, timed inside the headless frame it plays: the share of the frame that its look at
// the arena takes. The arena is loaded afresh whenever the hero has fallen.
class TimedBot : public Service {
 public:
  double seconds = 0;
  void PollInput() override {
    const auto a = Clock::now();
    bot_.PollInput();
    seconds += std::chrono::duration<double>(Clock::now() - a).count();
  }

 private:
  app::Bot bot_;
};

void BM_HeadlessBotFrame(benchmark::State& state) {
  Log::SetMinLevel(LogLevel::Warning);
  Random::Seed(11);
  World world;
  Whirlboom::Storage::PlayerPreferences::SetIntroFinished(true);
  InstallSceneLoading(world);
  if (!world.LoadSceneNow("Game")) {
    state.SkipWithError("the arena does not load");
    return;
  }
  auto owned = std::make_unique<TimedBot>();
  TimedBot* bot = owned.get();
  world.AddService(std::move(owned));
  double frameSeconds = 0;
  for (auto _ : state) {
    const auto a = Clock::now();
    world.RunFrame(1.0f / 60);
    const double s = std::chrono::duration<double>(Clock::now() - a).count();
    frameSeconds += s;
    state.SetIterationTime(s);
    Object* hero = world.FindWithTag("Player");
    auto* lb = hero ? hero->GetComponent<Whirlboom::LivingBeing>() : nullptr;
    if (!lb || !lb->IsAlive()) world.LoadSceneNow("Game");
  }
  state.counters["bot_share_percent"] = frameSeconds > 0 ? 100 * bot->seconds / frameSeconds : 0;
  state.counters["bot_us"] = 1e6 * bot->seconds / static_cast<double>(state.iterations());
}
BENCHMARK(BM_HeadlessBotFrame)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace
