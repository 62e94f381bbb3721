// The crowded arena as it plays, against Box2D alone. The real Game scene with its spawner on
// (every wave allowed 200 goblins, or 400, no boss), an untouchable hero, and 300 pellets in
// flight: one pellet in twenty is a real shot that kills the goblin it meets (its splash,
// blood decal, body, sometimes a power-up), the others fly through the crowd to the walls.
// Timed: the game's whole frame (World::RunFrame and the CPU half of drawing it). Untimed:
// topping the pellets up, and mirroring the arena's Box2D bodies into a bare b2World with
// nothing of ours attached, which is then stepped by itself in the same state.
// The yardstick is that bare step: the same bodies, shapes, flags and placements, kept up to
// date in place as the game keeps its own, so it does no work the game's step does not
// (no bodies remade each frame) and leaves out all that is ours. The shots, which the game
// moves and sweeps itself, are Box2D bodies there, as Box2D would have them: dynamic bodies
// with a trigger circle, stepped with the rest. Counters: the game frame's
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

constexpr int kProjectiles = 300;
constexpr int kRealShotEvery = 20;

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const auto i = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
  return v[std::min(i, v.size() - 1)];
}

// A b2World holding a copy of every body of another one: same type, placement, velocity,
// mass, damping, flags and fixtures, no user data and no listener. It is kept up to date the
// way the game keeps its own world: a body is made once and then refitted in place (a trigger
// whose radius pulses gets its new radius and a broad-phase refit, never a new body), so that
// the bare world steps the same bodies in the same state with the same work as the game's.
class Box2DMirror {
 public:
  static constexpr float kTolerance = 1e-5f;
  Box2DMirror() : world_(b2Vec2(0, 0)) {}

  b2World& World() { return world_; }

  // A body the game moves itself (a shot) is stepped here by Box2D as Box2D would: enabled.
  void Sync(const b2World& game, const PhysicsSystem& physics) {
    world_.SetAllowSleeping(game.GetAllowSleeping());
    world_.SetContinuousPhysics(game.GetContinuousPhysics());
    world_.SetWarmStarting(game.GetWarmStarting());
    ++generation_;
    for (const b2Body* g = game.GetBodyList(); g; g = g->GetNext()) {
      Entry& e = bodies_[g];
      if (!e.body || !SameMakeUp(e.body, g)) {
        if (e.body) world_.DestroyBody(e.body);
        e.body = Copy(g);
      }
      e.seen = generation_;
      b2Body* m = e.body;
      const bool refit = Refit(m, g);
      SyncTuning(m, g);
      // Bodies that went their own small way since the last step are put back; a few
      // hundredths of a millimetre are let be, since every placement set by hand makes Box2D
      // look for new contacts, work the game's own step does not do. A refitted shape is
      // placed again at the same spot, as the game does, so that its broad-phase box follows.
      const b2Vec2 dp = m->GetPosition() - g->GetPosition();
      if (refit || dp.LengthSquared() > kTolerance * kTolerance ||
          std::fabs(m->GetAngle() - g->GetAngle()) > kTolerance)
        m->SetTransform(g->GetPosition(), g->GetAngle());
      m->SetLinearVelocity(g->GetLinearVelocity());
      m->SetAngularVelocity(g->GetAngularVelocity());
      const bool enabled = g->IsEnabled() || physics.IsShot(g);
      if (m->IsEnabled() != enabled) m->SetEnabled(enabled);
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
    unsigned seen = 0;
  };

  // What only a new body can copy: its type and the kind and trigger flag of each fixture
  // (the game too rebuilds a fixture whose trigger flag changes).
  static bool SameMakeUp(const b2Body* m, const b2Body* g) {
    if (m->GetType() != g->GetType()) return false;
    const b2Fixture* mf = m->GetFixtureList();
    const b2Fixture* gf = g->GetFixtureList();
    for (; mf && gf; mf = mf->GetNext(), gf = gf->GetNext())
      if (mf->GetType() != gf->GetType() || mf->IsSensor() != gf->IsSensor() ||
          mf->GetFilterData().categoryBits != gf->GetFilterData().categoryBits ||
          mf->GetFilterData().maskBits != gf->GetFilterData().maskBits)
        return false;
    return !mf && !gf;
  }

  // Copies changed geometry into the mirror's own shapes; true when any changed.
  static bool Refit(b2Body* m, const b2Body* g) {
    bool changed = false;
    b2Fixture* mf = m->GetFixtureList();
    for (const b2Fixture* gf = g->GetFixtureList(); gf; gf = gf->GetNext(), mf = mf->GetNext()) {
      b2Shape* ms = mf->GetShape();
      const b2Shape* gs = gf->GetShape();
      if (gs->GetType() == b2Shape::e_circle) {
        auto* mc = static_cast<b2CircleShape*>(ms);
        const auto* gc = static_cast<const b2CircleShape*>(gs);
        if (mc->m_radius != gc->m_radius || mc->m_p != gc->m_p) {
          *mc = *gc;
          changed = true;
        }
      } else if (gs->GetType() == b2Shape::e_polygon) {
        auto* mp = static_cast<b2PolygonShape*>(ms);
        const auto* gp = static_cast<const b2PolygonShape*>(gs);
        bool same = mp->m_count == gp->m_count && mp->m_radius == gp->m_radius;
        for (int i = 0; same && i < gp->m_count; ++i) same = mp->m_vertices[i] == gp->m_vertices[i];
        if (!same) {
          *mp = *gp;
          changed = true;
        }
      }
      if (mf->GetFriction() != gf->GetFriction()) mf->SetFriction(gf->GetFriction());
      if (mf->GetRestitution() != gf->GetRestitution()) mf->SetRestitution(gf->GetRestitution());
    }
    return changed;
  }

  static void SyncTuning(b2Body* m, const b2Body* g) {
    if (m->IsBullet() != g->IsBullet()) m->SetBullet(g->IsBullet());
    if (m->IsFixedRotation() != g->IsFixedRotation()) m->SetFixedRotation(g->IsFixedRotation());
    if (m->GetLinearDamping() != g->GetLinearDamping()) m->SetLinearDamping(g->GetLinearDamping());
    if (m->GetAngularDamping() != g->GetAngularDamping())
      m->SetAngularDamping(g->GetAngularDamping());
    if (m->GetType() == b2_dynamicBody &&
        (m->GetMass() != g->GetMass() || m->GetInertia() != g->GetInertia() ||
         m->GetLocalCenter() != g->GetLocalCenter())) {
      b2MassData md;
      g->GetMassData(&md);
      m->SetMassData(&md);
    }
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
    def.enabled = false;  // set by Sync
    b2Body* m = world_.CreateBody(&def);
    // Box2D puts each new fixture first: made last to first, the copy's list runs in the
    // same order as the game's, so that fixtures pair up one to one.
    std::vector<const b2Fixture*> fixtures;
    for (const b2Fixture* f = g->GetFixtureList(); f; f = f->GetNext()) fixtures.push_back(f);
    for (auto it = fixtures.rbegin(); it != fixtures.rend(); ++it) {
      const b2Fixture* f = *it;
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
  int enemies = 200;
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
    for (auto& wave : spawner->spawnerSettingList) wave.maxEnemiesAtOnce = enemies;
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
  arena.enemies = static_cast<int>(state.range(0));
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
  std::vector<double> insideMs, buildMs;
  insideMs.reserve(1 << 16);
  buildMs.reserve(1 << 16);
  long long enemies = 0, kills = arena.spawner->enemiesKilled(), frames = 0;
  for (auto _ : state) {
    arena.TopUp();
    const auto allocationsBefore = HeapCount::ThisThread();
    const double insideBefore = physics.Box2DSeconds();
    const auto a = Clock::now();
    arena.world.RunFrame(1.0f / 60);
    const auto built = Clock::now();
    arena.builder.Build(arena.world, 540, 960);
    const auto b = Clock::now();
    allocations += HeapCount::ThisThread() - allocationsBefore;
    const double ms = std::chrono::duration<double, std::milli>(b - a).count();
    state.SetIterationTime(ms / 1000);

    mirror.Sync(*game, physics);
    const auto c = Clock::now();
    mirror.World().Step(kPhysicsBaseStep, 8, 3);
    const auto d = Clock::now();
    if (frameMs.size() < frameMs.capacity()) {
      frameMs.push_back(ms);
      box2dMs.push_back(std::chrono::duration<double, std::milli>(d - c).count());
      insideMs.push_back((physics.Box2DSeconds() - insideBefore) * 1000);
      buildMs.push_back(std::chrono::duration<double, std::milli>(b - built).count());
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
  // The part of the frame that builds the sprites' quads (the CPU half of drawing).
  state.counters["build_ms"] = Percentile(buildMs, 0.5);
  state.counters["allocs/frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
  state.counters["goblins"] = static_cast<double>(enemies) / static_cast<double>(frames);
  state.counters["kills/s"] = static_cast<double>(arena.spawner->enemiesKilled() - kills) * 60 /
                              static_cast<double>(frames);
  state.counters["objects"] = static_cast<double>(arena.world.ObjectCount());
  state.counters["bodies"] = game->GetBodyCount();
}
// A fixed number of frames, so that every run measures the same stretch of play; the crowd
// the game is tuned for, and twice that.
BENCHMARK(BM_ArenaCrowdedFrame)
    ->Arg(200)
    ->Arg(400)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1500);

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
