// One headless frame of a seeded bot run of the arena, from its first frame on, by a player who
// has been through the tutorial (its dialogue frames cost next to nothing): the native reference
// for the same run in the browser (web/bench.mjs times that one).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/bot.h"
#include "app/command_line.h"
#include "combat/enemy_spawner.h"
#include "combat/living_being.h"
#include "platform/core/world.h"
#include "platform/data/call_list.h"
#include "platform/runtime/runtime.h"

namespace {

// Each run starts from the same stored progress: through the tutorial.
std::string FreshDataDir() {
  const auto dir = std::filesystem::temp_directory_path() / "wb_bench_bot_run";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "settings.json") << R"({"WB_IntroFinished": 1, "WB_IntroPart1Played": 1})";
  return dir.string();
}

void BM_BotRunOfTheArenaPerFrame(benchmark::State& state) {
  const long long frames = state.range(0);
  const auto dir = std::filesystem::temp_directory_path() / "wb_bench_bot_run";
  std::unique_ptr<engine::Runtime> runtime;
  for (auto _ : state) {
    state.PauseTiming();
    runtime.reset();  // the last run's teardown is not timed either
    // Each run starts from the same stored progress.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "settings.json") << R"({"WB_IntroFinished": 1, "WB_IntroPart1Played": 1})";
    engine::RunOptions options;
    options.headless = true;
    options.scene = "Game";
    options.seed = 1;
    options.bot = true;
    options.fixedDt = 1.0f / 60;
    options.dataDir = dir.string();
    options.logLevel = engine::LogLevel::Off;
    runtime = std::make_unique<engine::Runtime>(options);
    runtime->onStarted.push_back(
        [](engine::Runtime& rt) { rt.world().AddService(std::make_unique<app::Bot>()); });
    if (runtime->Start() != 0) {
      state.SkipWithError("the arena does not load");
      return;
    }
    state.ResumeTiming();
    for (long long i = 0; i < frames; ++i) runtime->Frame();
  }
  // Seconds per frame; web/bench.mjs reads it from the JSON output.
  state.counters["s per frame"] = benchmark::Counter(
      static_cast<double>(frames),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BotRunOfTheArenaPerFrame)->Arg(1200)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// The native side of web/bench.mjs's wasm-against-native ratio. The yardstick: one frame's
// CPU time in the same run on both sides, the page's own address turned into the command
// line as the page does (WB_BENCH_RUN, which bench.mjs sets to the query it opens; by default
// the same one), so the scene, seed, bot, fixed frame time, summary, log level and headless
// (nothing drawn, the recorder keeping its books without pixels) all match. It is fair
// because nothing else differs: before frame 1 the hero is made invincible by the call the
// page makes (Hero's MakeInvincibleForSeconds, through the same bound call), so the run is
// still a fight after the warm-up instead of a game-over screen; the first `warm-up` frames
// (the start, the first waves, the JavaScript engine's tiering on the web) are not counted,
// which also drops frames 1-10; the frames run back to back on both sides (the page is given
// an immediate animation frame); and the run's last frame, in which the page also ends the
// run, is left out on both. Kills at the end show that both sides played the same game.
// The median is also taken over stretches of 10 frames (each stretch's mean frame), as the
// page's clock moves in steps of 5 us, about half a wasm frame of this run.
void BM_BotRunWarmFrames(benchmark::State& state) {
  const long long warmUp = state.range(0), timed = state.range(1);
  const char* run = std::getenv("WB_BENCH_RUN");
  const std::string query =
      run ? run
          : "scene=Game&bot&seed=1&fixed-dt=0.016666668&frames=4201&summary&headless&log-level=off";
  std::vector<double> ms;
  int kills = 0;
  for (auto _ : state) {
    engine::RunOptions options;
    bool help = false;
    std::string error;
    if (!app::ParseCommandLine(app::ArgumentsFromQuery(query), &options, &help, &error) || help) {
      state.SkipWithError(("bad run: " + error).c_str());
      return;
    }
    if (!options.frames || *options.frames < warmUp + timed + 1) {
      state.SkipWithError("the run's frames= must cover the warm-up, the timed frames and one");
      return;
    }
    options.dataDir = FreshDataDir();
    auto runtime = std::make_unique<engine::Runtime>(options);
    if (!app::InstallGame(*runtime) || runtime->Start() != 0) {
      state.SkipWithError("the arena does not load");
      return;
    }
    engine::World& world = runtime->world();
    engine::Object* hero = world.FindByPath("Hero");
    if (!hero) {
      state.SkipWithError("no Hero to keep alive");
      return;
    }
    engine::CallList keepAlive;
    keepAlive.calls.push_back({engine::Ref<engine::Object>(hero),
                               {},
                               engine::InternCallName("MakeInvincibleForSeconds"),
                               {}});
    keepAlive.calls.back().args.push_back(engine::Value(3600.5f));
    world.SafeCall(nullptr, "keep the hero alive", [&] { keepAlive.Invoke(); });
    ms.clear();
    double seconds = 0;
    for (long long frame = 1; frame <= warmUp + timed; ++frame) {
      const auto from = std::chrono::steady_clock::now();
      const bool more = runtime->Frame();
      const double took =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
      if (frame > std::max(warmUp, 10LL)) {
        ms.push_back(took * 1000);
        seconds += took;
      }
      if (!more) {
        state.SkipWithError("the run ended before its timed frames");
        return;
      }
    }
    state.SetIterationTime(seconds);
    // The summary's kills: the hero never falls, so there is one run and one spawner.
    std::vector<Whirlboom::EnemySpawner*> spawners;
    world.FindComponents(&spawners);
    kills = spawners.empty() ? -1 : spawners.front()->enemiesKilled();
  }
  const auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  double sum = 0;
  std::vector<double> stretches;
  for (std::size_t i = 0; i < ms.size(); ++i) {
    sum += ms[i];
    if (i % 10 == 9) {
      double stretch = 0;
      for (std::size_t k = i - 9; k <= i; ++k) stretch += ms[k];
      stretches.push_back(stretch / 10);
    }
  }
  // web/bench.mjs reads these from the JSON output.
  state.counters["mean ms"] = sum / static_cast<double>(ms.size());
  state.counters["median ms"] = median(ms);
  state.counters["median of 10 ms"] = median(stretches);
  state.counters["frames"] = static_cast<double>(ms.size());
  state.counters["kills"] = kills;
}
BENCHMARK(BM_BotRunWarmFrames)
    ->Args({3000, 1200})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
