// The arena camera's rig: the fit of the view, the follow of the hero, the idle zoom with its
// reset on shots and revivals, and the bounds that keep the view inside the arena.
#include <gtest/gtest.h>

#include "../combat/combat_fixture.h"
#include "camera/auto_zoom_camera_orthographic.h"
#include "camera/camera_bounds.h"
#include "camera/camera_zoom_controller.h"
#include "camera/fit_units_to_orthographic_camera.h"
#include "camera/follow_camera.h"
#include "platform/core/time.h"
#include "platform/render/components.h"

namespace {

using engine::Camera;
using engine::Object;
using engine::Screen;
using engine::Time;
using engine::Vec3;
using lumenkit::camera::AutoZoomCameraOrthographic;
using lumenkit::camera::Axis2d;
using lumenkit::camera::CameraBounds;
using lumenkit::camera::FitUnitsToOrthographicCamera;
using lumenkit::camera::FollowCamera;
using testing_support::LogCapture;
using testing_support::RunFrames;

// Restores the default picture size after a test that changes it.
struct ScreenSize {
  ScreenSize(int w, int h) { Screen::SetSize(w, h); }
  ~ScreenSize() { Screen::SetSize(540, 960); }
};

Camera* MakeCamera(engine::World& w, const char* name = "Main Camera", float size = 5) {
  Object* o = w.CreateObject(name);
  o->SetTag("MainCamera");
  o->transform.SetPosition({0, 0, -10});
  Camera* c = o->AddComponent<Camera>();
  c->orthographicSize = size;
  return c;
}

FitUnitsToOrthographicCamera* AddFit(Object* o, Axis2d axis, float units, Camera* camera,
                                     bool everyFrame = false) {
  auto fit = std::make_unique<FitUnitsToOrthographicCamera>();
  fit->fitToAxis = axis;
  fit->unitsToFit = units;
  fit->camera = engine::Ref<Camera>(camera);
  fit->adjustEveryFrame = everyFrame;
  return static_cast<FitUnitsToOrthographicCamera*>(o->AddComponent(std::move(fit)));
}

TEST(FitUnits, SizesTheCameraSoTheUnitsSpanTheScreen) {
  struct Case {
    Axis2d axis;
    float units;
    int w, h;
    float want;
  } cases[] = {
      {Axis2d::Horizontal, 10, 1080, 1920, 10 * 1920.0f / 1080 * 0.5f},  // 8.889
      {Axis2d::Vertical, 10, 1080, 1920, 5},
      {Axis2d::Vertical, 10, 608, 1080, 5},
      // The arena's own value on the pictures players see: phone sizes, and a landscape
      // 1920 x 1080 window that keeps its 9:16 picture of 608 x 1080.
      {Axis2d::Horizontal, 12, 540, 960, 10.6666667f},
      {Axis2d::Horizontal, 12, 1440, 2560, 10.6666667f},
      {Axis2d::Horizontal, 12, 608, 1080, 12 * 1080.0f / 608 * 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.units << " units on " << c.w << " x " << c.h);
    ScreenSize screen(c.w, c.h);
    engine::World w;
    Camera* cam = MakeCamera(w);
    AddFit(w.CreateObject("Fit"), c.axis, c.units, cam);
    EXPECT_NEAR(cam->orthographicSize, c.want, 1e-5f);
    if (c.axis == Axis2d::Horizontal) {
      // Exactly that many units between the picture's left and right edges.
      const engine::Vec3 left = cam->ScreenToWorld({0, 0}),
                         right = cam->ScreenToWorld({float(c.w), 0});
      EXPECT_NEAR(right.x - left.x, c.units, 1e-4f);
    }
  }
}

TEST(FitUnits, WithoutACameraSizesTheMainOneAndRemembersIt) {
  ScreenSize screen(1080, 1920);
  engine::World w;
  MakeCamera(w, "Other", 3)->object().SetTag("Untagged");
  Camera* main = MakeCamera(w, "Main Camera", 3);
  auto* fit = AddFit(w.CreateObject("Fit"), Axis2d::Horizontal, 10, nullptr);
  EXPECT_EQ(fit->camera.get(), main);
  EXPECT_NEAR(main->orthographicSize, 8.8888889f, 1e-5f);
  EXPECT_FLOAT_EQ(w.FindByPath("Other")->GetComponent<Camera>()->orthographicSize, 3);
}

TEST(FitUnits, RefittingEveryFrameWarnsOnceAndFollowsTheScreen) {
  LogCapture log;
  ScreenSize screen(540, 960);
  engine::World w;
  Camera* cam = MakeCamera(w);
  AddFit(w.CreateObject("Fit"), Axis2d::Horizontal, 9, cam, true);
  EXPECT_EQ(log.Count("[warning] adjustEveyFrame enabled - don't forget to disable it in "
                      "production mode - it may affect performance"),
            1);
  EXPECT_FLOAT_EQ(cam->orthographicSize, 8);
  Screen::SetSize(960, 960);
  RunFrames(w, 1);
  EXPECT_FLOAT_EQ(cam->orthographicSize, 4.5f);
  EXPECT_EQ(log.Count("[warning]"), 1);

  // Without the flag the fit happens once, at wake.
  engine::World once;
  Camera* still = MakeCamera(once);
  AddFit(once.CreateObject("Fit"), Axis2d::Horizontal, 9, still);
  Screen::SetSize(540, 960);
  RunFrames(once, 2);
  EXPECT_FLOAT_EQ(still->orthographicSize, 4.5f);
}

// ---------------------------------------------------------------- follow

struct FollowRig {
  engine::World w;
  Object* hero = w.CreateObject("Hero");
  Object* rig = w.CreateObject("Rig");
  FollowCamera* follow = nullptr;

  explicit FollowRig(bool smooth) {
    hero->transform.SetPosition({1, 2, 0});
    rig->transform.SetPosition({1, 4, -10});  // two units above, ten back
    auto f = std::make_unique<FollowCamera>();
    f->objectToFollow = engine::Ref<Object>(hero);
    f->smooth = smooth;
    follow = static_cast<FollowCamera*>(rig->AddComponent(std::move(f)));
  }
};

TEST(Follow, RigidKeepsTheStartingOffsetEveryFrame) {
  FollowRig r(false);
  for (int i = 0; i < 30; ++i) {
    r.hero->transform.SetPosition({1.0f + i * 0.3f, 2.0f - i * 0.1f, 0});
    RunFrames(r.w, 1);
    ASSERT_EQ(r.rig->transform.Position(), r.hero->transform.Position() + Vec3(0, 2, -10)) << i;
  }
}

TEST(Follow, SmoothLagsThenSettlesOnTheOffsetWithoutPassingIt) {
  FollowRig r(true);
  RunFrames(r.w, 1);
  r.hero->transform.SetPosition({5, 2, 0});  // a jump to the right, then rest
  float previous = r.rig->transform.Position().x;
  RunFrames(r.w, 1);
  EXPECT_GT(r.rig->transform.Position().x, previous);
  EXPECT_LT(r.rig->transform.Position().x, 5);  // lags behind
  for (int i = 0; i < 300; ++i) {
    RunFrames(r.w, 1);
    const float x = r.rig->transform.Position().x;
    ASSERT_GE(x, previous) << i;
    ASSERT_LE(x, 5) << i;
    previous = x;
  }
  EXPECT_NEAR(previous, 5, 1e-3f);
  EXPECT_FLOAT_EQ(r.rig->transform.Position().y, 4);
  EXPECT_FLOAT_EQ(r.rig->transform.Position().z, -10);
}

TEST(Follow, SmoothStandsStillAtTimeScaleZero) {
  FollowRig r(true);
  RunFrames(r.w, 1);
  r.hero->transform.SetPosition({5, 2, 0});
  RunFrames(r.w, 5);
  const Vec3 at = r.rig->transform.Position();
  Time::SetTimeScale(0);
  RunFrames(r.w, 60);
  EXPECT_EQ(r.rig->transform.Position(), at);
  Time::SetTimeScale(1);
}

// ---------------------------------------------------------------- idle zoom

struct ZoomRig {
  engine::World w;
  Camera* cam = MakeCamera(w, "Main Camera", 10);
  AutoZoomCameraOrthographic* zoom = cam->object().AddComponent<AutoZoomCameraOrthographic>();
  float Size() const { return cam->orthographicSize; }
};

TEST(IdleZoom, SettledAtNormalItDriftsToTheIdleSizeOneTimeOutLater) {
  ZoomRig r;
  RunFrames(r.w, 1);
  EXPECT_FLOAT_EQ(r.zoom->defaultZoomLevel(), 10);
  EXPECT_TRUE(r.zoom->IsInvoking("Zoom"));  // scheduled in the first frame
  RunFrames(r.w, 58);
  EXPECT_FLOAT_EQ(r.zoom->targetZoomLevel(), 10);
  EXPECT_FLOAT_EQ(r.Size(), 10);
  RunFrames(r.w, 4);  // one second after the first frame: "Zoom" has run
  EXPECT_FLOAT_EQ(r.zoom->targetZoomLevel(), 5);
  EXPECT_LT(r.Size(), 10);
  // Default speed: at most 0.1 size units a second, and no new "Zoom" while away from normal.
  RunFrames(r.w, 60);
  EXPECT_GT(r.Size(), 10 - 0.1f * 1.1f - 1e-4f);
  EXPECT_FALSE(r.zoom->IsInvoking("Zoom"));
}

TEST(IdleZoom, AShotCancelsAPendingZoomOrTurnsTheDriftBack) {
  ZoomRig r;
  RunFrames(r.w, 30);
  ASSERT_TRUE(r.zoom->IsInvoking("Zoom"));
  r.zoom->ResetToDefaultZoom();  // pending: cancelled, so the time-out starts again
  EXPECT_FALSE(r.zoom->IsInvoking("Zoom"));
  RunFrames(r.w, 1);
  EXPECT_TRUE(r.zoom->IsInvoking("Zoom"));
  RunFrames(r.w, 40);
  EXPECT_FLOAT_EQ(r.zoom->targetZoomLevel(), 10);  // 41 frames after the new schedule

  RunFrames(r.w, 200);  // drifting
  const float drifted = r.Size();
  ASSERT_LT(drifted, 10 - 0.1f);
  r.zoom->ResetToDefaultZoom();
  EXPECT_FLOAT_EQ(r.zoom->targetZoomLevel(), 10);
  // Returning: no "Zoom" until the size is back within 0.0001 of normal.
  int frames = 0;
  while (std::fabs(r.Size() - 10) >= 0.0001f && frames < 2000) {
    ASSERT_FALSE(r.zoom->IsInvoking("Zoom")) << frames;
    RunFrames(r.w, 1);
    ++frames;
  }
  EXPECT_LT(frames, 2000);
  EXPECT_GT(frames, 10);  // a smooth return, not a jump
  EXPECT_TRUE(r.zoom->IsInvoking("Zoom"));
}

TEST(IdleZoom, SwitchedOffItStaysButAPendingZoomStillRuns) {
  ZoomRig r;
  r.zoom->idleZoomEnabled = false;
  RunFrames(r.w, 300);
  EXPECT_FALSE(r.zoom->IsInvoking("Zoom"));
  EXPECT_FLOAT_EQ(r.Size(), 10);

  ZoomRig pending;
  RunFrames(pending.w, 1);
  pending.zoom->idleZoomEnabled = false;  // does not cancel what is scheduled
  RunFrames(pending.w, 70);
  EXPECT_FLOAT_EQ(pending.zoom->targetZoomLevel(), 5);
}

TEST(IdleZoom, RunsOnScaledTime) {
  ZoomRig slow;
  Time::SetTimeScale(0.2f);  // slow motion: the time-out lasts five real seconds
  RunFrames(slow.w, 290);
  EXPECT_FLOAT_EQ(slow.zoom->targetZoomLevel(), 10);
  RunFrames(slow.w, 20);
  EXPECT_FLOAT_EQ(slow.zoom->targetZoomLevel(), 5);
  Time::SetTimeScale(1);

  ZoomRig paused;
  RunFrames(paused.w, 200);  // drifting
  const float size = paused.Size();
  Time::SetTimeScale(0);
  RunFrames(paused.w, 120);
  EXPECT_FLOAT_EQ(paused.Size(), size);
  paused.zoom->ResetToDefaultZoom();
  RunFrames(paused.w, 120);
  EXPECT_FLOAT_EQ(paused.Size(), size);
  Time::SetTimeScale(1);

  ZoomRig held;
  RunFrames(held.w, 1);
  Time::SetTimeScale(0);
  RunFrames(held.w, 600);  // the time-out never runs out
  EXPECT_TRUE(held.zoom->IsInvoking("Zoom"));
  EXPECT_FLOAT_EQ(held.zoom->targetZoomLevel(), 10);
  Time::SetTimeScale(1);
}

// ---------------------------------------------------------------- game wiring

TEST(CameraZoomController, ShotsAndRevivalsSendTheCameraBackToNormal) {
  testing_support::FixtureAssets assets;
  engine::World w;
  combat_test::Hero hero = combat_test::MakeStillHero(w);
  Camera* cam = MakeCamera(w, "Main Camera", 10);
  auto* zoom = cam->object().AddComponent<AutoZoomCameraOrthographic>();
  auto c = std::make_unique<Whirlboom::CameraZoomController>();
  c->autoZoomCamera = engine::Ref<AutoZoomCameraOrthographic>(zoom);
  c->player = engine::Ref<PlayerController>(hero.controller);
  auto* controller = static_cast<Whirlboom::CameraZoomController*>(
      w.CreateObject("Zoom")->AddComponent(std::move(c)));
  RunFrames(w, 1);

  zoom->Zoom();
  hero.controller->onFired.Raise();
  EXPECT_FLOAT_EQ(zoom->targetZoomLevel(), 10);

  zoom->Zoom();
  hero.being->TakeDamage(5);
  hero.being->Revive();
  EXPECT_FLOAT_EQ(zoom->targetZoomLevel(), 10);

  // Disabled, it no longer listens.
  controller->SetEnabled(false);
  zoom->Zoom();
  hero.controller->onFired.Raise();
  hero.being->TakeDamage(5);
  hero.being->Revive();
  EXPECT_FLOAT_EQ(zoom->targetZoomLevel(), 5);
  EXPECT_EQ(hero.controller->onFired.ListenerCount(), 0u);
}

TEST(CameraZoomController, DisablingAfterTheHeroIsGoneIsSilent) {
  testing_support::FixtureAssets assets;
  LogCapture log;
  engine::World w;
  combat_test::Hero hero = combat_test::MakeStillHero(w);
  Camera* cam = MakeCamera(w);
  auto* zoom = cam->object().AddComponent<AutoZoomCameraOrthographic>();
  auto c = std::make_unique<Whirlboom::CameraZoomController>();
  c->autoZoomCamera = engine::Ref<AutoZoomCameraOrthographic>(zoom);
  c->player = engine::Ref<PlayerController>(hero.controller);
  Object* o = w.CreateObject("Zoom");
  auto* controller = static_cast<Whirlboom::CameraZoomController*>(o->AddComponent(std::move(c)));
  RunFrames(w, 1);
  w.Destroy(hero.object);
  RunFrames(w, 1);
  controller->SetEnabled(false);
  EXPECT_EQ(log.Errors(), 0) << log.Joined();
}

// ---------------------------------------------------------------- bounds

TEST(CameraBounds, KeepsTheViewInsideTheRectangle) {
  struct Case {
    float centre, half, min, max, want;
  } cases[] = {
      {0, 6, -8, 8, 0},     // inside: untouched
      {5, 6, -8, 8, 2},     // the right edge would show past 8
      {-5, 6, -8, 8, -2},   // the left edge
      {3, 9, -8, 8, 0},     // the view is wider than the rectangle: centred
      {3, 8, -8, 8, 0},     // exactly as wide
      {20, 1, 10, 30, 20},  // an off-centre rectangle
      {11, 2, 10, 30, 12},
  };
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(CameraBounds::Clamp(c.centre, c.half, c.min, c.max), c.want)
        << c.centre << " " << c.half;

  // On a rig: a 9:16 view of half height 8 (half width 4.5) in a box of 16 x 30.
  engine::World w;
  Object* rig = w.CreateObject("Rig");
  Camera* cam = MakeCamera(w, "Main Camera", 8);
  cam->object().transform.SetParent(&rig->transform, false);
  cam->object().transform.SetLocalPosition({0, 0, -10});
  auto b = std::make_unique<CameraBounds>();
  b->camera = engine::Ref<Camera>(cam);
  b->boundsMin = {-8, -15};
  b->boundsMax = {8, 15};
  rig->AddComponent(std::move(b));
  rig->transform.SetPosition({7, -14, 0});
  RunFrames(w, 1);
  EXPECT_EQ(rig->transform.Position(), Vec3(3.5f, -7, 0));
  EXPECT_EQ(cam->transform().Position(), Vec3(3.5f, -7, -10));
  cam->orthographicSize = 4;  // zoomed in: closer to the edge
  rig->transform.SetPosition({7, -14, 0});
  RunFrames(w, 1);
  EXPECT_EQ(rig->transform.Position(), Vec3(5.75f, -11, 0));
}

}  // namespace
