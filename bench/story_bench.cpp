// Cost of revealing a dialogue line: the markup rebuilt for one edge position (what every
// frame of a reveal writes into the widget), and a whole frame of a world whose only work is
// one revealer walking its edge across the longest line of the intro.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/world.h"
#include "platform/ui/ui.h"
#include "story/text_revealer.h"

namespace {

const std::string kLine =
    "I cannot walk due to my condition, but I can use my <color=#9c2326>shotgun</color> recoil "
    "to get it!";

void BM_PartiallyRevealedString(benchmark::State& state) {
  std::string out;
  std::vector<engine::MarkupSpan> spans;
  const int last = 76;
  float k = -3;
  for (auto _ : state) {
    AppendPartiallyRevealedString(out, kLine, k, 0, last, 3, engine::Color{0.23f, 0.13f, 0.09f},
                                  spans);
    benchmark::DoNotOptimize(out.data());
    k = k >= static_cast<float>(last) ? -3 : k + 0.5f;
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kLine.size()));
}
BENCHMARK(BM_PartiallyRevealedString);

void BM_RevealFrame(benchmark::State& state) {
  engine::World world;
  engine::Object* o = world.CreateObject("Line");
  auto* text = o->AddComponent<engine::Text>();
  auto owned = std::make_unique<TextRevealer>();
  owned->text = engine::Ref<engine::Text>(text);
  owned->playSound = false;
  auto* revealer = static_cast<TextRevealer*>(o->AddComponent(std::move(owned)));
  world.RunFrame(1.0f / 60);
  revealer->RestartWithText(kLine);
  for (auto _ : state) {
    if (!revealer->IsRevealing()) revealer->RestartWithText(kLine);
    world.RunFrame(1.0f / 60);
  }
}
BENCHMARK(BM_RevealFrame);

}  // namespace
