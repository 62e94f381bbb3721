// One physics step of a full arena: 200 dynamic enemies closing in on the hero and 300
// sensor projectiles in a walled 20 x 30 arena. A projectile that reports a wall is put back
// at the hero by code, as a fresh shot would be, so the numbers stay steady.
#include <benchmark/benchmark.h>

#include "platform/core/heap_count.h"
#include "platform/core/random.h"
#include "platform/core/world.h"
#include "platform/physics/physics.h"

namespace {

using namespace engine;

constexpr float kHalfWidth = 10, kHalfHeight = 15;

// The origin stands for the hero, as no hero object exists here. The velocity is overwritten on
// each physics step, so a goblin shoved aside by the crowd turns straight back to the centre at
// its own speed.
class Chaser : public Component {
 public:
  float speed = 2.5f;

 protected:
  void PhysicsStep() override {
    auto* rb = GetComponent<Rigidbody2D>();
    Vec2 to = Vec2{} - rb->Position();
    rb->SetVelocity(to.Normalized() * speed);
  }
};

class Shot : public Component {
 public:
  int wallHits = 0, enemyHits = 0;
  Vec2 direction{1, 0};

 protected:
  // Only a wall sends the pellet back. Any other contact is counted and the pellet flies on, so
  // one shot can report several goblins on its way out.
  void OnTriggerContact(Collider2D& other) override {
    if (!other.object().CompareTag("Wall")) {
      ++enemyHits;
      return;
    }
    ++wallHits;
    transform().SetPosition({0, 0, 0});
    // The turn builds up in the stored heading, so successive shots fan out: a pellet that starts
    // at 0 degrees goes on at 137.5, 275, then 52.5.
    direction = Rotate(direction, 137.5f);
    GetComponent<Rigidbody2D>()->SetVelocity(direction * 18.0f);
  }
};

void AddWall(World& w, Vec2 at, Vec2 size) {
  Object* o = w.CreateObject("Wall");
  // Shot tells a wall from a goblin by this tag alone; without it a pellet would never be put
  // back.
  o->SetTag("Wall");
  o->transform.SetPosition(Vec3(at));
  o->AddComponent<BoxCollider2D>()->size = size;
}

struct Arena {
  World world;
  std::vector<Shot*> shots;

  Arena() {
    Random::Seed(7);
    // Each wall is 1 thick and centred 0.5 beyond the edge, so the inner faces lie at 15 and 10
    // from the centre. The top and bottom are 22 wide and reach x = 11, which closes the corners.
    AddWall(world, {0, kHalfHeight + 0.5f}, {2 * kHalfWidth + 2, 1});
    AddWall(world, {0, -kHalfHeight - 0.5f}, {2 * kHalfWidth + 2, 1});
    AddWall(world, {kHalfWidth + 0.5f, 0}, {1, 2 * kHalfHeight});
    AddWall(world, {-kHalfWidth - 0.5f, 0}, {1, 2 * kHalfHeight});
    for (int i = 0; i < 200; ++i) {
      Object* o = world.CreateObject("Goblin");
      o->transform.SetPosition({Random::Range(-9.5f, 9.5f), Random::Range(-14.5f, 14.5f), 0});
      auto* rb = o->AddComponent<Rigidbody2D>();
      rb->fixedRotation = true;
      rb->linearDrag = 1;
      o->AddComponent<CircleCollider2D>()->radius = 0.35f;
      o->AddComponent<Chaser>()->speed = Random::Range(1.5f, 3.5f);
    }
    for (int i = 0; i < 300; ++i) {
      Object* o = world.CreateObject("Pellet");
      o->transform.SetPosition({Random::Range(-9.0f, 9.0f), Random::Range(-14.0f, 14.0f), 0});
      auto* rb = o->AddComponent<Rigidbody2D>();
      rb->mass = 0.05f;
      auto* c = o->AddComponent<CircleCollider2D>();
      c->radius = 0.1f;
      c->isTrigger = true;
      auto* shot = o->AddComponent<Shot>();
      shot->direction = DirectionOf(Random::Range(0.0f, 360.0f));
      rb->SetVelocity(shot->direction * 18.0f);
      shots.push_back(shot);
    }
    // Settle into the steady crowd before measuring.
    for (int i = 0; i < 240; ++i) world.RunFrame(1.0f / 60.0f);
  }
};

void BM_ArenaPhysicsStep(benchmark::State& state) {
  Arena arena;
  PhysicsSystem& physics = arena.world.GetService<PhysicsSystem>();
  long long steps = 0, reports = 0;
  // These totals include the settling frames, so only the difference between two calls belongs to
  // the measured steps.
  auto count = [&] {
    long long n = 0;
    for (Shot* s : arena.shots) n += s->wallHits + s->enemyHits;
    return n;
  };
  const long long reportsBefore = count();
  const auto allocationsBefore = HeapCount::ThisThread();
  for (auto _ : state) {
    arena.world.RunFrame(1.0f / 60.0f);  // exactly one physics step
    ++steps;
  }
  // Read before the counters are filled, because adding entries to that map allocates too and
  // would be charged to the steps.
  const auto allocations = HeapCount::ThisThread() - allocationsBefore;
  reports = count() - reportsBefore;
  state.counters["bodies"] = physics.BodyCount();
  state.counters["contacts"] = physics.ContactCount();
  state.counters["reports/step"] = static_cast<double>(reports) / static_cast<double>(steps);
  state.counters["allocs/step"] = static_cast<double>(allocations) / static_cast<double>(steps);
}
BENCHMARK(BM_ArenaPhysicsStep)->Unit(benchmark::kMicrosecond);

}  // namespace
