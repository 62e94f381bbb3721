// Engine core costs: frame dispatch against a plain loop, event raises, template copies.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/core/event.h"
#include "platform/core/world.h"
#include "platform/data/assets.h"
#include "platform/data/loader.h"
#include "platform/data/reflect.h"

namespace {

struct PlainBase {
  virtual ~PlainBase() = default;
  virtual void Tick() = 0;
};

// Reachable both ways: through the world's frame and through a plain interface, so that the
// two loops touch the very same objects in memory and differ only in the dispatch.
class Ticker : public engine::Component, public PlainBase {
 public:
  int ticks = 0;
  void Tick() override { ++ticks; }

 protected:
  void Update() override { ++ticks; }
};

constexpr int kComponents = 10000;

// A world frame with 10,000 updating components (nothing else in the scene).
void BM_WorldFrame10kUpdates(benchmark::State& state) {
  engine::World world;
  for (int i = 0; i < kComponents; ++i) world.CreateObject("T")->AddComponent<Ticker>();
  world.RunFrame(1.0f / 60);
  for (auto _ : state) world.RunFrame(1.0f / 60);
  state.SetItemsProcessed(state.iterations() * kComponents);
}
BENCHMARK(BM_WorldFrame10kUpdates);

// The yardstick: a plain loop of virtual calls to the same 10,000 components.
void BM_PlainLoop10kVirtualCalls(benchmark::State& state) {
  engine::World world;
  std::vector<PlainBase*> list;
  for (int i = 0; i < kComponents; ++i)
    list.push_back(world.CreateObject("T")->AddComponent<Ticker>());
  for (auto _ : state) {
    for (PlainBase* p : list) p->Tick();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kComponents);
}
BENCHMARK(BM_PlainLoop10kVirtualCalls);

class Listener : public engine::Component {
 public:
  int hits = 0;
  void OnKill(int) { ++hits; }
};

void BM_EventRaise100Listeners(benchmark::State& state) {
  engine::World world;
  engine::Event<int> e;
  for (int i = 0; i < 100; ++i) {
    auto* l = world.CreateObject("L")->AddComponent<Listener>();
    e.Add(l, &Listener::OnKill);
  }
  for (auto _ : state) e.Raise(1);
}
BENCHMARK(BM_EventRaise100Listeners);

void BM_CopyFiveObjectTemplate(benchmark::State& state) {
  engine::Assets::AddRoot(WB_BENCH_FIXTURES);
  engine::World world;
  const engine::Template& t = engine::Templates::Get("BenchFiveObjects");
  std::vector<engine::Object*> made;
  made.reserve(1024);
  for (auto _ : state) {
    made.push_back(engine::Instantiate(t, engine::Vec3{1, 2, 0}));
    if (made.size() == 1024) {
      state.PauseTiming();
      for (auto* o : made) world.Destroy(o);
      world.RunFrame(1.0f / 60);
      made.clear();
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_CopyFiveObjectTemplate);

// Named messages and delayed calls go through the type table: an object of four components,
// one of which receives the message.
class Receiver : public engine::Component {
 public:
  int got = 0;
  void OnPoke(int n) { got += n; }
};
class Bystander : public engine::Component {};

void BM_DispatchNamedMessage(benchmark::State& state) {
  engine::World world;
  engine::Object* o = world.CreateObject("R");
  o->AddComponent<Bystander>();
  o->AddComponent<Bystander>();
  o->AddComponent<Bystander>();
  auto* r = o->AddComponent<Receiver>();
  for (auto _ : state) o->SendMessage("OnPoke", 1);
  benchmark::DoNotOptimize(r->got);
}
BENCHMARK(BM_DispatchNamedMessage);

// A weak reference read, the most common step of every component's frame.
void BM_DispatchRefGet(benchmark::State& state) {
  engine::World world;
  std::vector<engine::Ref<Receiver>> refs;
  for (int i = 0; i < 1000; ++i)
    refs.emplace_back(world.CreateObject("R")->AddComponent<Receiver>());
  for (auto _ : state) {
    int sum = 0;
    for (const auto& ref : refs) sum += ref->got;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_DispatchRefGet);

}  // namespace

WB_REGISTER_COMPONENT(Receiver, "BenchReceiver") {
  t.Op("OnPoke", &Receiver::OnPoke);
}
WB_REGISTER_COMPONENT(Bystander, "BenchBystander") {}
