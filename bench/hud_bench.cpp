// What the HUD and the camera rig cost: the whole crowded arena frame (200 goblins closing in,
// 300 pellets in flight, the game's update and the CPU half of drawing it, UI included) with
// the HUD, the camera rig and the chromatic pulse, against the same frame with all of them
// taken out, in one run. A large alert pops up every two seconds, as in play. The goal: the HUD
// and the rig add under 5%.
#include <benchmark/benchmark.h>

#include <vector>

#include "camera/auto_zoom_camera_orthographic.h"
#include "camera/camera_bounds.h"
#include "camera/camera_zoom_controller.h"
#include "camera/fit_units_to_orthographic_camera.h"
#include "camera/follow_camera.h"
#include "combat/enemy_spawner.h"
#include "combat/living_being.h"
#include "combat/projectile.h"
#include "hud/hud_controller.h"
#include "hud/post_processing_controller.h"
#include "platform/core/random.h"
#include "platform/core/world.h"
#include "platform/data/loader.h"
#include "platform/render/frame_builder.h"
#include "platform/ui/ui_system.h"
#include "prefs/player_preferences.h"

namespace {

using namespace engine;

constexpr int kEnemies = 200;
constexpr int kProjectiles = 300;
constexpr float kHalfW = 5.5f, kHalfH = 13.5f;  // the arena's floor

struct Arena {
  World world;
  Object* hero = nullptr;
  const Template* pellet = nullptr;
  _local::Scripts::HUDController* hud = nullptr;
  FrameBuilder builder;
  long long frame = 0;

  // The arena with the spawner off, the hero untouchable and a crowd that cannot die.
  bool SetUp(bool withHudAndRig) {
    Random::Seed(3);
    // A run after the intro: the arena's own frame, not the tutorial's.
    Whirlboom::Storage::PlayerPreferences::SetIntroFinished(true);
    InstallSceneLoading(world);
    if (!world.LoadSceneNow("Game")) return false;
    for (const auto& o : world.Objects()) {
      if (o->Name() == "EnemySpawner") o->SetActive(false);
      if (auto* h = o->GetComponent<_local::Scripts::HUDController>()) hud = h;
    }
    if (!withHudAndRig) {
      world.Destroy(&hud->object());
      hud = nullptr;
      for (const auto& o : world.Objects())
        for (const auto& c : o->Components())
          if (dynamic_cast<lumenkit::camera::FollowCamera*>(c.get()) ||
              dynamic_cast<lumenkit::camera::CameraBounds*>(c.get()) ||
              dynamic_cast<lumenkit::camera::AutoZoomCameraOrthographic*>(c.get()) ||
              dynamic_cast<lumenkit::camera::FitUnitsToOrthographicCamera*>(c.get()) ||
              dynamic_cast<Whirlboom::CameraZoomController*>(c.get()) ||
              dynamic_cast<Whirlboom::PostProcessingController*>(c.get()))
            c->SetEnabled(false);
    }
    // Nobody shoots here, so the idle zoom would close in and draw fewer sprites than the
    // frame without the rig: it stays at the normal size, its smoothing still running.
    for (const auto& o : world.Objects())
      if (auto* zoom = o->GetComponent<lumenkit::camera::AutoZoomCameraOrthographic>())
        zoom->idleZoomEnabled = false;
    hero = world.FindWithTag("Player");
    hero->GetComponent<Whirlboom::LivingBeing>()->invincible = true;
    const Template& goblin = Templates::Get("Goblin");
    pellet = &Templates::Get("Projectile_Pellet");
    for (int i = 0; i < kEnemies; ++i) {
      Vec3 at{Random::Range(-kHalfW + 0.5f, kHalfW - 0.5f),
              Random::Range(-kHalfH + 0.5f, kHalfH - 0.5f), 0};
      auto* lb = Instantiate(goblin, at)->GetComponent<Whirlboom::LivingBeing>();
      lb->invincible = true;
      lb->hitAnimationPrefab = TemplateRef();
    }
    for (int i = 0; i < 30; ++i) Frame();
    return true;
  }

  void TopUp() {
    int live = 0;
    for (const auto& o : world.Objects())
      if (!o->IsDestroyed() && o->GetComponent<Whirlboom::Projectile>()) ++live;
    for (int i = live; i < kProjectiles; ++i) {
      Vec2 dir = DirectionOf(Random::Range(0.0f, 360.0f));
      Object* p = Instantiate(*pellet);
      auto* proj = p->GetComponent<Whirlboom::Projectile>();
      proj->range = 100;
      proj->maxPierceThroughTimes = 1000000;
      proj->startingSpeed = 14;
      proj->startingDirection = dir;
      p->transform.SetPosition(hero->transform.Position() + Vec3(dir * 0.6f));
      proj->Fire();
    }
  }

  void Frame() {
    TopUp();
    if (hud && ++frame % 120 == 0) hud->ShowAlert("Whirlwind");
    world.RunFrame(1.0f / 60);
    builder.Build(world, 540, 960);
  }
};

void ArenaFrame(benchmark::State& state, bool withHudAndRig) {
  Arena arena;
  if (!arena.SetUp(withHudAndRig)) {
    state.SkipWithError("the arena does not load");
    return;
  }
  for (auto _ : state) arena.Frame();
  state.counters["quads"] = arena.builder.Batch().QuadCount();
  state.counters["uiQuads"] = arena.builder.OverlayQuads();
}

void BM_CrowdedArenaFrameWithHudAndRig(benchmark::State& state) {
  ArenaFrame(state, true);
}
BENCHMARK(BM_CrowdedArenaFrameWithHudAndRig)->Unit(benchmark::kMillisecond);

void BM_CrowdedArenaFrameWithoutHudAndRig(benchmark::State& state) {
  ArenaFrame(state, false);
}
BENCHMARK(BM_CrowdedArenaFrameWithoutHudAndRig)->Unit(benchmark::kMillisecond);

// The HUD's own drawing: laying out the arena's canvas and collecting its quads, as every
// frame does, while the meter drains and refills.
void BM_ArenaHudLayout(benchmark::State& state) {
  Arena arena;
  if (!arena.SetUp(true)) {
    state.SkipWithError("the arena does not load");
    return;
  }
  UiSystem& ui = UiSystem::Of(arena.world);
  std::vector<ScreenQuad> quads;
  auto* meter = arena.world.FindByPath("HUD/Safe/SlowMotion/Frame/Fill")->GetComponent<Image>();
  int i = 0;
  for (auto _ : state) {
    meter->fillAmount = (i++ % 100) / 100.0f;
    quads.clear();
    ui.CollectOverlay(quads, 540, 960);
    benchmark::DoNotOptimize(quads.data());
  }
  state.counters["quads"] = static_cast<double>(quads.size());
}
BENCHMARK(BM_ArenaHudLayout)->Unit(benchmark::kMicrosecond);

}  // namespace
