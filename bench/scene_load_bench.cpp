// Loading the arena from the main menu, as Play does once the fade has covered the screen:
// the scene file read and parsed, its objects built from the templates, woken, and started in
// the frame that follows (which also runs that frame's updates). Goal: well under 30 ms, so the
// fade never stutters. "first" is the first trip of a run, when the arena's templates and
// sprite libraries are read (animator controllers stay cached: the fade itself uses one);
// "again" is every later one, a restart included.
#include <benchmark/benchmark.h>

#include "platform/animation/sprite_library.h"
#include "platform/audio/audio_system.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/data/assets.h"
#include "platform/data/loader.h"
#include "platform/screens/consent.h"
#include "platform/storage/settings.h"

namespace {

using namespace engine;

void LoadArenaFromMenu(benchmark::State& state, bool first) {
  AudioSystem::SetDeviceAllowed(false);
  Log::SetMinLevel(LogLevel::Warning);
  Settings::SetFolder("");
  ConsentService::GrantAdvertisingConsent();  // no consent dialog over the menu
  World world;
  InstallSceneLoading(world);
  if (!world.LoadSceneNow("MainMenu")) {
    state.SkipWithError("the main menu does not load");
    return;
  }
  world.RunFrame(1.0f / 60);
  for (auto _ : state) {
    state.PauseTiming();
    world.LoadSceneNow("MainMenu");
    world.RunFrame(1.0f / 60);
    if (first) {
      Templates::Clear();
      SpriteLibrary::Clear();
    }
    state.ResumeTiming();
    if (!world.LoadSceneNow("Game")) {
      state.SkipWithError("the arena does not load");
      return;
    }
    world.RunFrame(1.0f / 60);
  }
  state.counters["objects"] = static_cast<double>(world.ObjectCount());
}

BENCHMARK_CAPTURE(LoadArenaFromMenu, first, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadArenaFromMenu, again, false)->Unit(benchmark::kMillisecond);

// The menu itself, for comparison: its first load also synthesizes every music clip.
void LoadMenuAgain(benchmark::State& state) {
  AudioSystem::SetDeviceAllowed(false);
  Log::SetMinLevel(LogLevel::Warning);
  Settings::SetFolder("");
  ConsentService::GrantAdvertisingConsent();
  World world;
  InstallSceneLoading(world);
  if (!world.LoadSceneNow("MainMenu")) {
    state.SkipWithError("the main menu does not load");
    return;
  }
  for (auto _ : state) {
    world.LoadSceneNow("MainMenu");
    world.RunFrame(1.0f / 60);
  }
}
BENCHMARK(LoadMenuAgain)->Unit(benchmark::kMillisecond);

// Reading a data file grows with its size alone, whatever its shape. Goal: 1 MB well under a
// second (a file of many small objects once took 25 s, the time growing with its square).
void ParseJsonOfShape(benchmark::State& state, const char* shape) {
  const std::size_t target = static_cast<std::size_t>(state.range(0));
  std::string text = "{";
  for (int i = 0; text.size() < target; ++i) {
    if (i) text += ",";
    text += "\"k" + std::to_string(i) + "\": ";
    text += shape;
  }
  text += "}";
  for (auto _ : state) benchmark::DoNotOptimize(ParseJsonText(text, "bench.json"));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK_CAPTURE(ParseJsonOfShape, integers, "1")
    ->Arg(256 << 10)
    ->Arg(1 << 20)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ParseJsonOfShape, small_objects, "{\"a\": [1]}")
    ->Arg(256 << 10)
    ->Arg(1 << 20)
    ->Arg(3 << 20)
    ->Unit(benchmark::kMillisecond);

}  // namespace
