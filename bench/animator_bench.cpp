// Cost of sprite animation per frame: many animators with frames, tracks on a child, events
// and transitions, run through the world's frame as the game runs them.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/animation/animator.h"
#include "platform/animation/controller.h"
#include "platform/core/world.h"
#include "platform/data/field_codec.h"
#include "platform/render/tint.h"

namespace {

using namespace engine;

class BenchVisual : public Component, public Tintable, public SpriteTarget {
 public:
  Color color;
  const Sprite* sprite = nullptr;
  Color GetColor() const override { return color; }
  void SetColor(Color c) override { color = c; }
  const Sprite* GetSprite() const override { return sprite; }
  void SetSprite(const Sprite* s) override { sprite = s; }
};

void RegisterBenchSprites() {
  static bool done = false;
  if (done) return;
  done = true;
  for (int i = 0; i < 4; ++i) {
    Pixmap p(8, 8);
    Sprites::Register("bench_frame_" + std::to_string(i), std::move(p));
  }
}

// A goblin-like controller: walking frames with a bobbing, tinted child; a hit flash on a
// trigger; a dead pose on a bool; a footstep event on every loop.
std::unique_ptr<AnimatorController> BenchController() {
  RegisterBenchSprites();
  return AnimatorController::Parse(R"({
    "parameters": { "hit": "trigger", "isDead": "bool", "step": "float" },
    "defaultState": "Walk",
    "states": {
      "Walk": { "frames": ["bench_frame_0", "bench_frame_1", "bench_frame_2", "bench_frame_3"],
                "frameRate": 8, "loop": true,
                "tracks": [ { "object": "Body", "property": "position", "keys": [[0, [0, 0]], [0.25, [0, 0.1]], [0.5, [0, 0]]] },
                            { "object": "Body", "property": "color", "keys": [[0, "#ffffffff"], [0.5, "#e0e0ffff"]] } ],
                "events": [ { "frame": 2, "call": "SetFloat", "component": "Animator", "args": ["step", 1] } ] },
      "Hit": { "length": 0.2, "tracks": [ { "property": "alpha", "keys": [[0, 1], [0.1, 0.3], [0.2, 1]] } ] },
      "Dead": { "frames": ["bench_frame_0"] }
    },
    "transitions": [
      { "from": "*", "to": "Dead", "when": "isDead" },
      { "from": "Walk", "to": "Hit", "when": "hit" },
      { "from": "Hit", "to": "Walk", "exitTime": true }
    ]
  })",
                                   "bench.anim.json", "Bench");
}

void BM_AnimatorsPerFrame(benchmark::State& state) {
  auto controller = BenchController();
  {
    World world;
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) {
      Object* o = world.CreateObject("Goblin");
      o->AddComponent<BenchVisual>();
      Object* body = world.CreateObject("Body", &o->transform);
      body->AddComponent<BenchVisual>();
      auto* a = o->AddComponent<Animator>();
      a->controller = controller.get();
      a->speed = 0.8f + 0.001f * static_cast<float>(i % 100);  // out of step
    }
    world.RunFrame(1.0f / 60.0f);
    long long frame = 0;
    for (auto _ : state) {
      if (++frame % 30 == 0) {
        // A few hits each half second, as in a busy wave.
        for (std::size_t i = 0; i < world.Objects().size(); i += 16)
          if (auto* a = world.Objects()[i]->GetComponent<Animator>()) a->SetTrigger("hit");
      }
      world.RunFrame(1.0f / 60.0f);
    }
    state.SetItemsProcessed(state.iterations() * count);
  }
}
BENCHMARK(BM_AnimatorsPerFrame)->Arg(50)->Arg(500)->Unit(benchmark::kMicrosecond);

void BM_ParseController(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(BenchController());
}
BENCHMARK(BM_ParseController)->Unit(benchmark::kMicrosecond);

}  // namespace
