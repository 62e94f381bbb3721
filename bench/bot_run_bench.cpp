// One headless frame of a seeded bot run of the arena, from its first frame on, by a player who
// has been through the tutorial (its dialogue frames cost next to nothing): the native reference
// for the same run in the browser (web/bench.mjs times that one).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "app/bot.h"
#include "platform/runtime/runtime.h"

namespace {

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
