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

}  // namespace
