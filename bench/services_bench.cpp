// The screen recorder and the GIF writer on the real arena, drawn on the offscreen GL driver at
// the default 540 x 960, with the arena's own recorder (the replay of its game-over screen): a
// rendered frame with and without a recording running (each finished with glFinish, so the
// GPU's part counts), one frame taken alone (the small redraw, its read back and the palette
// lookup), the ring buffer's size, the frame of the hero's death after 5 s of recording (the
// clip handed over, the game-over screen shown and its replay started), and writing a 5 s clip
// as a GIF.
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>

#include "combat/living_being.h"
#include "platform/backend/gl_window.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/data/loader.h"
#include "platform/render/renderer.h"
#include "platform/services/clip_player.h"
#include "platform/services/gif_writer.h"
#include "platform/services/screen_recorder.h"
#include "platform/services/services_runtime.h"
#include "platform/ui/ui.h"
#include "prefs/player_preferences.h"

namespace {

using namespace engine;

struct Arena {
  Arena() : logLevel(Log::MinLevel()) { Log::SetMinLevel(LogLevel::Warning); }
  ~Arena() {
    world.reset();
    Log::SetMinLevel(logLevel);
  }

  LogLevel logLevel;
  std::shared_ptr<GlWindow> window;
  std::unique_ptr<World> world;
  Renderer* renderer = nullptr;
  ScreenRecorder* recorder = nullptr;
  std::string error;

  bool Open() {
    WindowOptions o;
    o.visible = false;
    o.vsync = false;
    window = GlWindow::Create(o, &error);
    if (!window) return false;
    world = std::make_unique<World>();
    auto r = Renderer::Create(window, &error);
    if (!r) return false;
    renderer = r.get();
    world->AddService(std::move(r));
    // A run after the intro: the arena's own frame, not the tutorial's.
    Whirlboom::Storage::PlayerPreferences::SetIntroFinished(true);
    InstallSceneLoading(*world);
    if (!world->LoadSceneNow("Game")) {
      error = "the Game scene does not load";
      return false;
    }
    recorder = world->FindByPath("Replay")->GetComponent<ScreenRecorder>();
    // The goblins crowd a hero who never dies, so the recording is never stopped by a death.
    world->FindWithTag("Player")->GetComponent<Whirlboom::LivingBeing>()->invincible = true;
    for (int i = 0; i < 30; ++i) Frame();  // settled, every page uploaded
    recorder->StopRecording();             // the run records from its start; each benchmark chooses
    return true;
  }
  void Frame() {
    world->RunFrame(1.0f / 60);
    glFinish();
  }
};

// Arg 0: no recording; 1: recording at the default 15 frames a second (one frame in four).
void BM_ArenaFrameRecording(benchmark::State& state) {
  Arena arena;
  if (!arena.Open()) return state.SkipWithError(arena.error.c_str());
  if (state.range(0)) arena.recorder->StartRecording();
  for (auto _ : state) arena.Frame();
  state.counters["ring_MB"] = static_cast<double>(arena.recorder->BufferBytes()) / (1 << 20);
  state.counters["frames_kept"] = arena.recorder->FramesKept();
}
BENCHMARK(BM_ArenaFrameRecording)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// One frame taken by itself, after the frame's own drawing is finished.
void BM_TakeOneFrame(benchmark::State& state) {
  Arena arena;
  if (!arena.Open()) return state.SkipWithError(arena.error.c_str());
  Pixmap small;
  const ClipPalette& palette = *ClipPalette::Game();
  std::vector<std::uint8_t> indices(270 * 480);
  for (auto _ : state) {
    state.PauseTiming();
    arena.Frame();
    state.ResumeTiming();
    arena.renderer->ReadScaledPicture(270, 480, &small);
    for (std::size_t i = 0; i < indices.size(); ++i) indices[i] = palette.Nearest(small.pixels[i]);
    benchmark::DoNotOptimize(indices.data());
  }
}
BENCHMARK(BM_TakeOneFrame)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// What a frame that takes a picture for the replay costs the main thread in play, where nothing
// waits for the GPU but the backend's swap: each frame is timed from the start of the world's
// frame to the end of the swap, and the frames that take a picture (one in four, at 15 a
// second) are set against those that do not. Arg 1: the recorder as the game has it, whose
// picture comes back without waiting (read_back_path: 0 through a pixel buffer, 1 the small
// framebuffer read once its fence passed, as on this software rasterizer, 2 read two frames
// later where there are no fences). Arg 2, the yardstick: the same picture of the same frames read
// at once, as a synchronous read must, waiting for the GPU to finish the frame. Arg 0: no picture
// taken.
void BM_CaptureFrameOnTheMainThread(benchmark::State& state) {
  Arena arena;
  if (!arena.Open()) return state.SkipWithError(arena.error.c_str());
  const int mode = static_cast<int>(state.range(0));
  // Room for every frame taken, so that the count of frames kept tells which frames took one.
  arena.recorder->clipSeconds = 10;
  if (mode == 1) arena.recorder->StartRecording();
  Pixmap small;
  const int width = arena.recorder->width, height = arena.recorder->height;
  const std::uint8_t* table = ClipPalette::Game()->Table();
  std::vector<std::uint8_t> indices(static_cast<std::size_t>(width) * height);
  double takingMs = 0, otherMs = 0;
  long long taking = 0, other = 0, frame = 0;
  // By frames since the last one that took a picture: where a late read lands. Wall time,
  // and the main thread's own CPU time (what is left is waiting for the GPU).
  double afterMs[3] = {}, afterCpuMs[3] = {}, takingCpuMs = 0, idleCpuMs = 0;
  long long after[3] = {}, idle = 0;
  int since = 3;
  auto threadMs = [] {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
  };
  for (auto _ : state) {
    const int keptBefore = arena.recorder->FramesKept();
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = threadMs();
    arena.world->RunFrame(1.0f / 60);
    const bool take = mode == 2 ? frame % 4 == 0 : arena.recorder->FramesKept() != keptBefore;
    if (mode == 2 && take && arena.renderer->ReadScaledPicture(width, height, &small))
      for (std::size_t i = 0; i < indices.size(); ++i)
        indices[i] = table[ClipPalette::Key(small.pixels[i])];
    arena.window->Swap();
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const double cpu = threadMs() - cpuStart;
    ++frame;
    (take ? takingMs : otherMs) += ms;
    ++(take ? taking : other);
    if (take) takingCpuMs += cpu;
    since = take ? 0 : since + 1;
    if (since >= 1 && since <= 3) {
      afterMs[since - 1] += ms;
      afterCpuMs[since - 1] += cpu;
      ++after[since - 1];
    }
    if (mode == 0) {
      idleCpuMs += cpu;
      ++idle;
    }
  }
  state.counters["read_back_path"] = static_cast<int>(arena.renderer->ReadBackPath());
  state.counters["taking_ms"] = taking ? takingMs / taking : 0;
  state.counters["other_ms"] = other ? otherMs / other : 0;
  state.counters["extra_ms"] = taking && other ? takingMs / taking - otherMs / other : 0;
  state.counters["taking_cpu_ms"] = taking ? takingCpuMs / taking : 0;
  state.counters["cpu_ms"] = idle ? idleCpuMs / idle : 0;
  for (int k = 0; k < 3; ++k) {
    const std::string at = "after_" + std::to_string(k + 1);
    state.counters[at + "_ms"] = after[k] ? afterMs[k] / after[k] : 0;
    state.counters[at + "_cpu_ms"] = after[k] ? afterCpuMs[k] / after[k] : 0;
  }
}
BENCHMARK(BM_CaptureFrameOnTheMainThread)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(480);

// The frame in which the lose check finds the hero dead, 5 s into a recording: the ring is
// handed over as the clip, the game-over screen shows and starts its replay.
void BM_DeathFrame(benchmark::State& state) {
  Arena arena;
  if (!arena.Open()) return state.SkipWithError(arena.error.c_str());
  for (auto _ : state) {
    state.PauseTiming();
    arena.world->LoadSceneNow("Game");
    auto* hero = arena.world->FindWithTag("Player")->GetComponent<Whirlboom::LivingBeing>();
    hero->invincible = true;
    for (int i = 0; i < 300; ++i) arena.Frame();  // recording from the scene's start
    // Straight to the game over: no kills, so no extra life.
    hero->invincible = false;
    hero->TakeDamage(100);
    state.ResumeTiming();
    arena.Frame();
  }
}
BENCHMARK(BM_DeathFrame)->Unit(benchmark::kMillisecond)->Iterations(5);

// 5 s of the arena (75 frames of 270 x 480) written as a GIF file.
void BM_WriteGifOfFiveSeconds(benchmark::State& state) {
  Arena arena;
  if (!arena.Open()) return state.SkipWithError(arena.error.c_str());
  arena.recorder->StartRecording();
  for (int i = 0; i < 300; ++i) arena.Frame();
  ClipRef clip = arena.recorder->StopRecording();
  const std::string path = (std::filesystem::temp_directory_path() / "wb_bench_clip.gif").string();
  std::string error;
  for (auto _ : state)
    if (!WriteGif(*clip, path, &error)) return state.SkipWithError(error.c_str());
  state.counters["frames"] = clip->FrameCount();
  state.counters["file_KB"] = static_cast<double>(std::filesystem::file_size(path)) / 1024;
  std::filesystem::remove(path);
}
BENCHMARK(BM_WriteGifOfFiveSeconds)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The game-over screen's replay: a frame whose clip picture changes (arg 1: a 60 frames a second
// clip, so every frame shows a new picture) against one whose picture stands still (arg 0).
void BM_ClipPlayerFrame(benchmark::State& state) {
  Arena arena;
  if (!arena.Open()) return state.SkipWithError(arena.error.c_str());
  arena.recorder->framesPerSecond = 60;
  arena.recorder->clipSeconds = 1;
  arena.recorder->StartRecording();
  for (int i = 0; i < 60; ++i) arena.Frame();
  ClipRef clip = arena.recorder->StopRecording();
  Object* canvas = arena.world->CreateObject("Canvas");
  canvas->AddComponent<Canvas>();
  Object* o = arena.world->CreateObject("Clip", &canvas->transform);
  o->AddComponent<UIRect>()->sizeDelta = {300, 534};
  o->AddComponent<ClipPlayer>()->Play(clip, state.range(0) ? 0 : 1e9f, true);
  for (auto _ : state) arena.Frame();
}
BENCHMARK(BM_ClipPlayerFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
