// Frame cost of 2,000 turning sprites in four layers: the whole frame on the offscreen GL
// driver (the picture finished with glFinish), and the CPU part alone (sorting, atlas
// lookups and building quads).
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/backend/gl_window.h"
#include "platform/core/world.h"
#include "platform/render/frame_builder.h"
#include "platform/render/renderer.h"

namespace {

using namespace engine;

// Small pictures drawn in code: rings and diamonds in a few colours.
std::vector<const Sprite*> BenchSprites() {
  // Filled on the first call only. Later scenes get a copy of the same pointers, so each picture
  // is drawn and registered once.
  static std::vector<const Sprite*> sprites;
  if (!sprites.empty()) return sprites;
  const std::uint32_t colours[] = {PackRGBA(230, 120, 40, 255), PackRGBA(90, 200, 120, 255),
                                   PackRGBA(80, 140, 230, 255), PackRGBA(240, 220, 90, 255)};
  for (int i = 0; i < 8; ++i) {
    const int size = 12 + 4 * (i % 4);
    Pixmap p(size, size);
    const float c = (size - 1) * 0.5f;
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        const float dx = x - c, dy = y - c;
        // The first four are diamonds. The rings keep pixels whose squared distance is within 1.5
        // c of 0.6 c squared: at size 12, c is 5.5 and the band runs from 9.9 to 26.4, a radius of
        // about 3.1 to 5.1.
        const bool on = i < 4 ? std::abs(dx) + std::abs(dy) < c
                              : std::abs(dx * dx + dy * dy - c * c * 0.6f) < c * 1.5f;
        if (on) p.At(x, y) = colours[i % 4];
      }
    sprites.push_back(&Sprites::Register("bench_sprite_" + std::to_string(i), p, 16));
  }
  return sprites;
}

struct Scene {
  std::unique_ptr<World> world;
  std::vector<SpriteRenderer*> renderers;

  explicit Scene(int count) {
    world = std::make_unique<World>();
    // A half height of 8 shows 16 units, so a 960 pixel picture has 60 pixels to a unit.
    world->CreateObject("Camera")->AddComponent<Camera>()->orthographicSize = 8;
    const auto sprites = BenchSprites();
    const char* layers[] = {"Floor", "Items", "Characters", "Projectiles"};
    for (int i = 0; i < count; ++i) {
      auto* r = world->CreateObject("s")->AddComponent<SpriteRenderer>();
      r->sprite = sprites[static_cast<std::size_t>(i) % sprites.size()];
      // Neighbours in creation order land in different layers, so the draw order differs from it
      // and sorting has real work.
      r->sortingLayer = layers[i % 4];
      r->orderInLayer = i % 7;
      // Fifty columns, with the row from integer division. Sprite 1,999 sits at 4.42, 7.8, still
      // in a 9 by 16 view; a larger count would start a row at 8.2, above the top edge.
      r->transform().SetPosition({(i % 50) * 0.18f - 4.4f, (i / 50) * 0.4f - 7.8f, 0});
      r->transform().SetLocalScale({0.5f, 0.5f, 1});  // 22 to 45 pixels across
      renderers.push_back(r);
    }
  }
  void Turn(float degrees) {
    for (SpriteRenderer* r : renderers)
      r->transform().SetRotation(r->transform().Rotation() + degrees);
  }
};

void BM_FrameOffscreenGl(benchmark::State& state) {
  WindowOptions o;
  o.visible = false;
  o.vsync = false;
  std::string error;
  auto window = GlWindow::Create(o, &error);
  if (!window) {
    state.SkipWithError(("no GL context: " + error).c_str());
    return;
  }
  // Declared after the window, so the world and the renderer it takes over are destroyed before
  // this function lets go of the window.
  Scene scene(static_cast<int>(state.range(0)));
  auto renderer = Renderer::Create(window, &error);
  if (!renderer) {
    state.SkipWithError(error.c_str());
    return;
  }
  // The move below empties the owning pointer, so the address is kept for reading the statistics.
  Renderer* r = renderer.get();
  scene.world->AddService(std::move(renderer));
  for (auto _ : state) {
    scene.Turn(1.7f);
    scene.world->RunFrame(1.0f / 60);
    glFinish();
  }
  // These describe the last frame drawn, not an average over the run.
  state.counters["draw_calls"] = r->LastFrame().drawCalls;
  state.counters["batch_draw_calls"] = r->LastFrame().batchDrawCalls;
  state.counters["sprites"] = r->LastFrame().sprites;
  state.counters["pages"] = r->LastFrame().pages;
}
// 0 sprites: the cost of the clear and the post pass alone.
BENCHMARK(BM_FrameOffscreenGl)->Arg(0)->Arg(2000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_FrameCpuOnly(benchmark::State& state) {
  Scene scene(static_cast<int>(state.range(0)));
  FrameBuilder builder;
  for (auto _ : state) {
    scene.Turn(1.7f);
    // The builder is called directly, without running a world frame, so no component updates are
    // timed.
    builder.Build(*scene.world, 540, 960);
    benchmark::DoNotOptimize(builder.Batch().Vertices().data());
  }
  state.counters["sprites"] = builder.SpritesDrawn();
  state.counters["draw_commands"] = static_cast<double>(builder.Batch().Commands().size());
}
BENCHMARK(BM_FrameCpuOnly)->Arg(2000)->Unit(benchmark::kMicrosecond);

}  // namespace
