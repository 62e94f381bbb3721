// The arena's own scene data: its camera rig on the screens players use, and its HUD wired to
// the hero, the spawner and the post volume.
#include <gtest/gtest.h>

#include <cmath>

#include "camera/auto_zoom_camera_orthographic.h"
#include "combat/enemy_spawner.h"
#include "combat/living_being.h"
#include "combat/player_controller.h"
#include "hud/hud_controller.h"
#include "platform/core/time.h"
#include "platform/data/loader.h"
#include "platform/render/components.h"
#include "platform/storage/settings.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_system.h"
#include "run/power_ups/base_power_up.h"
#include "test_support.h"

namespace {

using engine::Object;
using engine::Screen;
using engine::Vec3;
using testing_support::LogCapture;
using testing_support::RunFrames;

struct Arena {
  engine::World world;
  Object* rig = nullptr;
  engine::Camera* camera = nullptr;
  Object* hero = nullptr;

  explicit Arena(int width = 540, int height = 960) {
    Screen::SetSize(width, height);
    engine::Settings::DeleteAll();
    // The run as it plays once the story is told.
    engine::Settings::SetInt("WB_IntroFinished", 1);
    Whirlboom::BasePowerUp::PurgeActivePowerUps();
    engine::InstallSceneLoading(world);
    EXPECT_TRUE(world.LoadSceneNow("Game"));
    rig = world.FindByPath("CameraRig");
    camera = engine::Camera::Main();
    hero = world.FindWithTag("Player");
    for (const auto& o : world.Objects())
      if (o->Name() == "EnemySpawner")
        o->GetComponent<Whirlboom::EnemySpawner>()->SetEnabled(false);
  }
  ~Arena() {
    Screen::SetSize(540, 960);
    Whirlboom::BasePowerUp::PurgeActivePowerUps();
  }
  float VisibleWidth() const {
    return camera->ScreenToWorld({float(Screen::Width()), 0}).x - camera->ScreenToWorld({0, 0}).x;
  }
};

TEST(ArenaCamera, ThirteenUnitsSpanThePictureOnEveryScreen) {
  // Phones, and a landscape 1920 x 1080 window whose 9:16 picture is 608 x 1080.
  const int sizes[][2] = {{540, 960}, {1080, 1920}, {1440, 2560}, {608, 1080}};
  for (auto [w, h] : sizes) {
    LogCapture log;
    Arena a(w, h);
    ASSERT_NE(a.camera, nullptr);
    EXPECT_EQ(log.Errors(), 0) << log.Joined();
    EXPECT_NEAR(a.camera->orthographicSize, 13.0f * h / w * 0.5f, 1e-4f) << w << "x" << h;
    EXPECT_NEAR(a.VisibleWidth(), 13, 1e-3f) << w << "x" << h;
  }
}

TEST(ArenaCamera, FollowsTheHeroInsideTheWallsAndZoomsBackOnAShot) {
  Arena a;
  auto* zoom = a.camera->GetComponent<lumenkit::camera::AutoZoomCameraOrthographic>();
  RunFrames(a.world, 2);
  const float normal = a.camera->orthographicSize;
  // The hero at the bottom wall: the camera follows him down, but no further than the wall.
  a.hero->transform.SetPosition({0, -12, 0});
  RunFrames(a.world, 180);
  const float half = a.camera->orthographicSize;
  const float bottom = a.camera->transform().Position().y - half;
  EXPECT_NEAR(bottom, -14.5f, 0.05f);
  EXPECT_LT(a.camera->transform().Position().y, -1.5f);
  // Idle for a while, the view has closed in; a shot sends it back to normal.
  RunFrames(a.world, 300);
  EXPECT_LT(a.camera->orthographicSize, normal - 0.3f);
  a.hero->GetComponent<PlayerController>()->onFired.Raise();
  EXPECT_FLOAT_EQ(zoom->targetZoomLevel(), normal);
  int frames = 0;
  for (float last = 0; std::fabs(a.camera->orthographicSize - normal) >= 1e-4f && frames < 600;
       ++frames) {
    ASSERT_GE(a.camera->orthographicSize, last) << frames;  // straight back, no overshoot
    last = a.camera->orthographicSize;
    RunFrames(a.world, 1);
  }
  EXPECT_LT(frames, 120);  // back within two seconds
}

TEST(ArenaHud, ShowsTheRunAsItGoes) {
  Arena a;
  RunFrames(a.world, 2);
  auto* spawner = a.world.FindByPath("EnemySpawner")->GetComponent<Whirlboom::EnemySpawner>();
  auto* count = a.world.FindByPath("HUD/Safe/Kills/Count")->GetComponent<engine::Text>();
  spawner->EnemyKilled(nullptr);
  spawner->EnemyKilled(nullptr);
  EXPECT_EQ(count->text, "2");
  // Three hearts while the hero is whole, one and the warning at his last point of health.
  auto* hearts = a.world.FindByPath("HUD/Safe/Hearts");
  EXPECT_EQ(hearts->transform.ChildCount(), 3u);
  auto* being = a.hero->GetComponent<Whirlboom::LivingBeing>();
  being->health = 1;
  RunFrames(a.world, 1);
  EXPECT_TRUE(a.world.FindByPath("HUD/Safe/LowHealth")->ActiveSelf());
  EXPECT_TRUE(engine::PostVolume::Active()->profile.vignette.enabled);
  // The boss's bar is hidden until he comes; the pause button is there from the start.
  EXPECT_FALSE(a.world.FindByPath("HUD/Safe/Boss")->ActiveSelf());
  EXPECT_TRUE(a.world.FindByPath("HUD/Safe/Pause")->ActiveSelf());
  // Slow motion greys the world through the one post volume of the arena.
  a.hero->GetComponent<PlayerController>()->EnterSlowMotion();
  RunFrames(a.world, 1);
  EXPECT_FLOAT_EQ(engine::PostVolume::Active()->profile.colorGrading.saturation, -40);
  // What the HUD changed is the volume's own copy: a fresh run starts from the scene's data.
  ASSERT_TRUE(a.world.LoadSceneNow("Game"));
  EXPECT_FLOAT_EQ(engine::PostVolume::Active()->profile.colorGrading.saturation, 0);
  EXPECT_FALSE(engine::PostVolume::Active()->profile.vignette.enabled);
  engine::Time::SetTimeScale(1);
}

TEST(ArenaHud, StaysInsideTheSafeArea) {
  Arena a(1080, 1920);
  Screen::SetSafeAreaInsets({0, 90, 0, 60});  // a notch on top, a home bar below
  RunFrames(a.world, 2);
  auto& ui = engine::UiSystem::Of(a.world);
  for (const char* path :
       {"HUD/Safe/Hearts", "HUD/Safe/Kills", "HUD/Safe/SlowMotion", "HUD/Safe/PowerUps"}) {
    engine::Vec2 c[4];
    ASSERT_TRUE(ui.ScreenCorners(*a.world.FindByPath(path), c)) << path;
    EXPECT_GE(c[0].y, 90) << path;
    EXPECT_GE(c[0].x, 0) << path;
    EXPECT_LE(c[2].x, 1080) << path;
  }
  Screen::SetSafeAreaInsets({});
}

}  // namespace
