// Engine core costs: frame dispatch against a loop that really calls, event raises, template
// copies through their whole life.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "platform/core/event.h"
#include "platform/core/heap_count.h"
#include "platform/core/world.h"
#include "platform/data/assets.h"
#include "platform/data/loader.h"
#include "platform/data/reflect.h"

// Outside any anonymous namespace on purpose: with every implementation of an interface in
// sight, the optimiser turns a loop of virtual calls into a loop of increments.
namespace bench_dispatch {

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

}  // namespace bench_dispatch

namespace {

using bench_dispatch::PlainBase;
using bench_dispatch::Ticker;
using Clock = std::chrono::steady_clock;

constexpr int kComponents = 10000;

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
  return v[v.size() / 2];
}

// The yardstick calls every component through a virtual call that the optimiser cannot see
// through (the pointer is laundered on each call), so the ratio is what the world's frame adds
// to the call itself: the running check, the frame's other phases, the bookkeeping. Both
// loops run in each iteration over the same components, so they see the same caches; the
// reported time is the world frame's, the counters give both medians and their ratio.
void BM_FrameDispatch10kVsVirtualCalls(benchmark::State& state) {
  engine::World world;
  std::vector<PlainBase*> list;
  for (int i = 0; i < kComponents; ++i) {
    list.push_back(world.CreateObject("T")->AddComponent<Ticker>());
  }
  world.RunFrame(1.0f / 60);
  std::vector<double> worldNs, plainNs;
  worldNs.reserve(1 << 16);
  plainNs.reserve(1 << 16);
  for (auto _ : state) {
    const auto a = Clock::now();
    world.RunFrame(1.0f / 60);
    const auto b = Clock::now();
    for (PlainBase* p : list) {
      benchmark::DoNotOptimize(p);
      p->Tick();
    }
    benchmark::ClobberMemory();
    const auto c = Clock::now();
    const double w = std::chrono::duration<double, std::nano>(b - a).count();
    const double l = std::chrono::duration<double, std::nano>(c - b).count();
    if (worldNs.size() < worldNs.capacity()) {
      worldNs.push_back(w);
      plainNs.push_back(l);
    }
    state.SetIterationTime(w * 1e-9);
  }
  const double wm = Median(worldNs), pm = Median(plainNs);
  state.counters["world_us"] = wm / 1000;
  state.counters["calls_us"] = pm / 1000;
  state.counters["ratio"] = pm > 0 ? wm / pm : 0;
  state.SetItemsProcessed(state.iterations() * kComponents);
}
BENCHMARK(BM_FrameDispatch10kVsVirtualCalls)->UseManualTime()->Unit(benchmark::kMicrosecond);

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

// A template copy through its whole life, all of it timed: the copy with its wake and enable,
// the frame that starts it, then its destruction at the end of a frame. 64 copies live at
// a time, as projectiles and effects do in the arena.
void BM_TemplateCopyWakeStartDestroy(benchmark::State& state) {
  engine::Assets::AddRoot(WB_BENCH_FIXTURES);
  engine::World world;
  const engine::Template& t = engine::Templates::Get("BenchFiveObjects");
  constexpr int kBatch = 64;
  engine::Object* made[kBatch];
  auto lifetime = [&] {
    for (int i = 0; i < kBatch; ++i) made[i] = engine::Instantiate(t, engine::Vec3{1, 2, 0});
    world.RunFrame(1.0f / 60);
    for (int i = 0; i < kBatch; ++i) world.Destroy(made[i]);
    world.RunFrame(1.0f / 60);
  };
  for (int i = 0; i < 4; ++i) lifetime();  // pools and lists reach their working size
  const auto allocationsBefore = engine::HeapCount::ThisThread();
  for (auto _ : state) lifetime();
  const auto allocations = engine::HeapCount::ThisThread() - allocationsBefore;
  const double copies = static_cast<double>(state.iterations()) * kBatch;
  state.counters["allocs/copy"] = static_cast<double>(allocations) / copies;
  state.counters["ns/copy"] =
      benchmark::Counter(copies, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_TemplateCopyWakeStartDestroy)->Unit(benchmark::kMicrosecond);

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
