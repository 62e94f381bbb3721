#include "platform/render/view.h"

#include <gtest/gtest.h>

#include "platform/core/world.h"
#include "platform/render/components.h"
#include "render_fixtures.h"

namespace engine {
namespace {

TEST(Letterbox, FitsThePortraitPictureCentredWithBars) {
  struct Case {
    int w, h;
    PixelRect want;
  } cases[] = {
      {540, 960, {0, 0, 540, 960}},       // exact
      {1080, 1920, {0, 0, 1080, 1920}},   // high-DPI, exact
      {1000, 1000, {218, 0, 563, 1000}},  // square: bars left and right, 562.5 rounds up
      {1920, 1080, {656, 0, 608, 1080}},  // landscape
      {540, 2000, {0, 520, 540, 960}},    // too tall: bars above and below
      {541, 960, {0, 0, 540, 960}},       // one column over: the odd pixel is a bar
      {1, 1, {0, 0, 1, 1}},               // tiny stays drawable
      {0, 720, {0, 0, 0, 0}},             // minimised: nothing to draw
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.w << " x " << c.h);
    PixelRect r = LetterboxRect(c.w, c.h);
    EXPECT_EQ(r, c.want) << r.x << "," << r.y << " " << r.width << "x" << r.height;
  }
}

TEST(PictureRect, FillsEveryPortraitShapeAndCentresTheRestBetweenBars) {
  struct Case {
    const char* what;
    int w, h;
    PixelRect want;
  } cases[] = {
      {"9:16", 540, 960, {0, 0, 540, 960}},
      {"390 x 844 at 3x", 1170, 2532, {0, 0, 1170, 2532}},
      {"9:21, the tallest", 1080, 2520, {0, 0, 1080, 2520}},
      {"3:4 tablet, the widest", 1536, 2048, {0, 0, 1536, 2048}},
      {"square: 3:4 between side bars", 1000, 1000, {125, 0, 750, 1000}},
      {"landscape", 1920, 1080, {555, 0, 810, 1080}},
      {"taller than 9:21: bars above and below", 540, 1400, {0, 70, 540, 1260}},
      {"minimised", 0, 720, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const PixelRect r = PictureRect(c.w, c.h);
    EXPECT_EQ(r, c.want) << r.x << "," << r.y << " " << r.width << "x" << r.height;
  }
}

TEST(InsetsInPicture, TheBarsTakeTheirShareAndNothingReachesPastThePicture) {
  struct Case {
    const char* what;
    int w, h;
    EdgeInsets drawable, want;
  } cases[] = {
      // A 390 x 844 phone at 3x: the picture fills it, so notch and home bar land on it whole.
      {"tall phone", 1170, 2532, {0, 141, 0, 102}, {0, 141, 0, 102}},
      // Taller than 9:21: a bar of 150 pixels above takes that much of the notch.
      {"a notch deeper than the bar", 900, 2400, {0, 200, 0, 0}, {0, 50, 0, 0}},
      {"landscape: wide bars", 2532, 1170, {141, 0, 141, 63}, {0, 0, 0, 63}},
      {"an inset larger than the picture", 540, 960, {0, 2000, 0, 0}, {0, 960, 0, 0}},
      {"no picture", 0, 0, {10, 10, 10, 10}, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const EdgeInsets got = InsetsInPicture(c.drawable, PictureRect(c.w, c.h), c.w, c.h);
    EXPECT_EQ(got, c.want) << got.left << " " << got.top << " " << got.right << " " << got.bottom;
  }
}

TEST(CameraView, MapsWorldToPictureAndBack) {
  CameraView v;  // 540 x 960, half height 5: 96 pixels per unit
  v.position = {10, -2};
  struct Case {
    float rotation;
    Vec2 world, pixel;
  } cases[] = {
      {0, {10, -2}, {270, 480}},   // the camera's position is the centre
      {0, {11, -2}, {366, 480}},   // +x goes right
      {0, {10, 3}, {270, 0}},      // +y goes up; 5 units is the top edge
      {90, {11, -2}, {270, 576}},  // a turned camera turns the world the other way
      {90, {10, -1}, {366, 480}}, {-45, {10 + 0.70710678f, -2 + 0.70710678f}, {270, 384}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "rotation " << c.rotation << " world " << c.world.x << "," << c.world.y);
    v.rotation = c.rotation;
    Vec2 p = v.WorldToPixel(c.world);
    EXPECT_NEAR(p.x, c.pixel.x, 1e-3);
    EXPECT_NEAR(p.y, c.pixel.y, 1e-3);
    Vec2 back = v.PixelToWorld(p);
    EXPECT_NEAR(back.x, c.world.x, 1e-4);
    EXPECT_NEAR(back.y, c.world.y, 1e-4);
  }
}

TEST(CameraComponent, ConvertsThroughItsTransformAndTheScreenSize) {
  render_test::FixtureAssets assets;  // restores the screen size afterwards
  World world;
  Object* o = world.CreateObject("Cam");
  auto* cam = o->AddComponent<Camera>();
  cam->orthographicSize = 4;
  o->transform.SetPosition({1, 1, -10});
  o->transform.SetRotation(180);
  Screen::SetSize(1080, 1920);  // 240 pixels per unit
  Vec2 p = cam->WorldToScreen({2, 1, 5});
  EXPECT_NEAR(p.x, 540 - 240, 1e-3);  // upside down camera: +x appears on the left
  EXPECT_NEAR(p.y, 960, 1e-3);
  Vec3 w = cam->ScreenToWorld({540, 0});
  EXPECT_NEAR(w.x, 1, 1e-4);
  EXPECT_NEAR(w.y, 1 - 4, 1e-4);  // the picture's top is the world's bottom
  EXPECT_EQ(w.z, 0);
}

TEST(CameraComponent, MainPrefersTheTagThenTheFirstEnabledOfThisWorld) {
  World world;
  EXPECT_EQ(Camera::Main(), nullptr);
  auto* first = world.CreateObject("First")->AddComponent<Camera>();
  auto* second = world.CreateObject("Second")->AddComponent<Camera>();
  EXPECT_EQ(Camera::Main(), first);

  second->object().SetTag("MainCamera");
  EXPECT_EQ(Camera::Main(), second);
  second->SetEnabled(false);
  EXPECT_EQ(Camera::Main(), first);
  first->object().SetActive(false);
  EXPECT_EQ(Camera::Main(), nullptr);
  first->object().SetActive(true);

  {
    World other;  // current while alive: the first world's cameras are not its cameras
    EXPECT_EQ(Camera::Main(), nullptr);
  }
  EXPECT_EQ(Camera::Main(), first);
  world.Destroy(&first->object());
  world.RunFrame(1.0f / 60);
  EXPECT_EQ(Camera::Main(), nullptr);
}

}  // namespace
}  // namespace engine
