// The real arena under load against Box2D alone: 200 live goblins closing in on the hero and
// 300 pellets in flight (topped up every frame as pellets end), one whole headless frame of the
// game, compared in the same run with a bare Box2D world stepping the same bodies.
#include <benchmark/benchmark.h>

#include <box2d/box2d.h>

#include <vector>

#include "combat/living_being.h"
#include "combat/projectile.h"
#include "platform/core/random.h"
#include "platform/core/world.h"
#include "platform/data/loader.h"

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
  proj->damage = 1;
  proj->startingSpeed = 14;
  proj->startingDirection = dir;
  p->transform.SetPosition(hero->transform.Position() + Vec3(dir * 0.6f));
  proj->Fire();
}

void BM_ArenaFrame200Enemies300Projectiles(benchmark::State& state) {
  Random::Seed(3);
  World world;
  InstallSceneLoading(world);
  if (!world.LoadSceneNow("Game")) {
    state.SkipWithError("the arena does not load");
    return;
  }
  for (const auto& o : world.Objects())
    if (o->Name() == "EnemySpawner") o->SetActive(false);
  Object* hero = world.FindWithTag("Player");
  hero->GetComponent<Whirlboom::LivingBeing>()->invincible = true;
  const Template& goblin = Templates::Get("Goblin");
  const Template& pellet = Templates::Get("Projectile_Pellet");
  for (int i = 0; i < kEnemies; ++i) {
    Vec3 at{Random::Range(-kHalfW + 0.5f, kHalfW - 0.5f), Random::Range(-kHalfH + 0.5f, kHalfH - 0.5f), 0};
    Object* g = Instantiate(goblin, at);
    g->GetComponent<Whirlboom::LivingBeing>()->invincible = true;  // keep all 200 in the fight
  }
  for (int i = 0; i < 30; ++i) world.RunFrame(1.0f / 60);  // settle the crowd
  for (auto _ : state) {
    int missing = kProjectiles - LiveProjectiles(world);
    for (int i = 0; i < missing; ++i) FireFromHero(hero, pellet);
    world.RunFrame(1.0f / 60);
  }
  state.counters["objects"] = static_cast<double>(world.ObjectCount());
}
BENCHMARK(BM_ArenaFrame200Enemies300Projectiles)->Unit(benchmark::kMillisecond);

// The same bodies in a bare Box2D world: circles chasing the middle and sensor pellets that
// start again from the middle when they meet a wall.
class WallReset : public b2ContactListener {
 public:
  std::vector<b2Body*> hitWall;
  void BeginContact(b2Contact* c) override {
    b2Fixture* a = c->GetFixtureA();
    b2Fixture* b = c->GetFixtureB();
    auto kind = [](b2Fixture* f) { return f->GetUserData().pointer; };
    if (kind(a) == 2 && kind(b) == 3) hitWall.push_back(a->GetBody());
    if (kind(b) == 2 && kind(a) == 3) hitWall.push_back(b->GetBody());
  }
};

void BM_BareBox2DSameBodies(benchmark::State& state) {
  Random::Seed(3);
  b2World world(b2Vec2(0, 0));
  WallReset listener;
  world.SetContactListener(&listener);
  auto addWall = [&](float x, float y, float hw, float hh) {
    b2BodyDef def;
    def.position.Set(x, y);
    b2Body* b = world.CreateBody(&def);
    b2PolygonShape s;
    s.SetAsBox(hw, hh);
    b2FixtureDef f;
    f.shape = &s;
    f.userData.pointer = 3;
    b->CreateFixture(&f);
  };
  addWall(0, kHalfH + 0.5f, kHalfW + 1, 0.5f);
  addWall(0, -kHalfH - 0.5f, kHalfW + 1, 0.5f);
  addWall(kHalfW + 0.5f, 0, 0.5f, kHalfH + 1);
  addWall(-kHalfW - 0.5f, 0, 0.5f, kHalfH + 1);
  std::vector<b2Body*> enemies, shots;
  b2BodyDef hd;
  hd.type = b2_dynamicBody;
  b2Body* hero = world.CreateBody(&hd);
  b2CircleShape hs;
  hs.m_radius = 0.45f;
  hero->CreateFixture(&hs, 1);
  for (int i = 0; i < kEnemies; ++i) {
    b2BodyDef d;
    d.type = b2_dynamicBody;
    d.fixedRotation = true;
    d.position.Set(Random::Range(-kHalfW + 0.5f, kHalfW - 0.5f), Random::Range(-kHalfH + 0.5f, kHalfH - 0.5f));
    b2Body* b = world.CreateBody(&d);
    b2CircleShape c;
    c.m_radius = 0.38f;
    b->CreateFixture(&c, 1);
    b2CircleShape m;
    m.m_radius = 0.28f;
    m.m_p.Set(0.3f, 0);
    b2FixtureDef mf;
    mf.shape = &m;
    mf.isSensor = true;
    b->CreateFixture(&mf);
    enemies.push_back(b);
  }
  for (int i = 0; i < kProjectiles; ++i) {
    b2BodyDef d;
    d.type = b2_dynamicBody;
    d.bullet = true;
    b2Body* b = world.CreateBody(&d);
    b2CircleShape c;
    c.m_radius = 0.1f;
    b2FixtureDef f;
    f.shape = &c;
    f.isSensor = true;
    f.density = 1;
    f.userData.pointer = 2;
    b->CreateFixture(&f);
    Vec2 dir = DirectionOf(Random::Range(0.0f, 360.0f));
    b->SetTransform(b2Vec2(dir.x * 0.6f, dir.y * 0.6f), 0);
    b->SetLinearVelocity(b2Vec2(dir.x * 14, dir.y * 14));
    shots.push_back(b);
  }
  auto step = [&] {
    for (b2Body* e : enemies) {
      b2Vec2 to = -e->GetPosition();
      to.Normalize();
      e->SetLinearVelocity(1.25f * to);
    }
    world.Step(1.0f / 60, 8, 3);
    for (b2Body* b : listener.hitWall) {
      Vec2 dir = DirectionOf(Random::Range(0.0f, 360.0f));
      b->SetTransform(b2Vec2(dir.x * 0.6f, dir.y * 0.6f), 0);
      b->SetLinearVelocity(b2Vec2(dir.x * 14, dir.y * 14));
    }
    listener.hitWall.clear();
  };
  for (int i = 0; i < 30; ++i) step();
  for (auto _ : state) step();
  state.counters["contacts"] = world.GetContactCount();
}
BENCHMARK(BM_BareBox2DSameBodies)->Unit(benchmark::kMillisecond);

}  // namespace
