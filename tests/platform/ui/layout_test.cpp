/*
 * Checks where UI objects land on screen and in what order they are drawn. The canvas scale tests
 * call the formula directly; the others build a small object tree, change the screen size, a
 * transform or an active flag, and then ask for corners or collected quads again. No separate
 * layout call is made between a change and the query, so results must reflect the current state.
 * Layout is given in reference units with y up, while the expected corners are screen pixels with
 * y down.
 */
#include <cmath>

#include "ui_test_support.h"

namespace engine::uitest {
namespace {

// The scale equals (w / 540)^(1 - match) * (h / 960)^match. For 1080 x 960 at match 0.25 that is
// 2^0.75 * 1^0.25, about 1.68.
TEST(CanvasScale, MatchesWidthHeightOrALogarithmicBlend) {
  struct Case {
    int w, h;
    float match, scale;
  } cases[] = {
      {540, 960, 0.5f, 1},
      {1080, 1920, 0, 2},
      {1080, 1920, 1, 2},
      {540, 1200, 0, 1},
      {540, 1200, 1, 1.25f},
      {540, 1200, 0.5f, std::sqrt(1.25f)},
      {1080, 960, 0.5f, std::sqrt(2.0f)},  // wide window: halfway in log space, not 1.5
      {1080, 960, 0.25f, std::pow(2.0f, 0.75f)},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(CanvasScale({540, 960}, c.match, c.w, c.h), c.scale, 1e-5f)
        << c.w << "x" << c.h << " match " << c.match;
}

// With the last argument true the smaller ratio wins and the match of 0.5 has no effect. For 1170
// x 2532 the ratios are 2.1667 and 2.6375, so the scale is 2.1667.
TEST(CanvasScale, ExpandKeepsTheWholeReferenceOnScreen) {
  struct Case {
    int w, h;
    float scale;
  } cases[] = {
      {1080, 1920, 2},        // 9:16
      {1170, 2532, 2.1667f},  // taller: the width decides, the height gains room
      {1536, 2048, 2.1333f},  // 3:4 tablet: the height decides, the width gains room
  };
  for (const Case& c : cases)
    EXPECT_NEAR(CanvasScale({540, 960}, 0.5f, c.w, c.h, true), c.scale, 1e-4f) << c.w << "x" << c.h;
}

class UiLayout : public UiTest {};

TEST_F(UiLayout, AnchorsFollowTheScreenAtTwoSizes) {
  Object* canvas = MakeCanvas();
  // Matching width alone makes the scale w / 540, so a taller window changes only anchored
  // positions.
  canvas->GetComponent<Canvas>()->matchWidthOrHeight = 0;
  // 100 x 50, hung 10 in and 20 down from the top-right corner.
  Object* corner = MakeRect(canvas, "Corner", {1, 1}, {1, 1}, {1, 1}, {-10, -20}, {100, 50});
  // Stretched over the bottom half, inset by 20 on every side.
  Object* band = MakeRect(canvas, "Band", {0, 0}, {1, 0.5f}, {0.5f, 0.5f}, {0, 0}, {-40, -40});
  // The band spans the lower half less 40 each way. At 540 x 1200 it is 600 - 40 = 560 high, from
  // 620 to 1180.
  struct Case {
    int w, h;
    Vec2 cornerTL, cornerBR, bandTL, bandBR;
  } cases[] = {
      {540, 960, {430, 20}, {530, 70}, {20, 500}, {520, 940}},
      {1080, 1920, {860, 40}, {1060, 140}, {40, 1000}, {1040, 1880}},
      // Same width, taller: matching width keeps the scale; the top anchors move with the top.
      {540, 1200, {430, 20}, {530, 70}, {20, 620}, {520, 1180}},
  };
  for (const Case& c : cases) {
    // The same objects are reused for every size, so a layout kept from the previous case would
    // show up here.
    Screen::SetSize(c.w, c.h);
    auto [tl, br] = Corners(corner);
    EXPECT_TRUE(Near(tl, c.cornerTL) && Near(br, c.cornerBR))
        << c.w << "x" << c.h << ": corner " << tl.x << "," << tl.y << " " << br.x << "," << br.y;
    auto [btl, bbr] = Corners(band);
    EXPECT_TRUE(Near(btl, c.bandTL) && Near(bbr, c.bandBR))
        << c.w << "x" << c.h << ": band " << btl.x << "," << btl.y << " " << bbr.x << "," << bbr.y;
  }
}

TEST_F(UiLayout, ScaleAndPositionActOnTheWholeSubtreeAboutThePivot) {
  Object* canvas = MakeCanvas();
  Object* panel = MakeBox(canvas, "Panel", {270, 480}, {200, 100});
  // Anchor and pivot at the parent's bottom left make the child expose the parent's scaling: it
  // must both grow and move.
  Object* child = MakeRect(panel, "Child", {0, 0}, {0, 0}, {0, 0}, {0, 0}, {20, 10});
  // An object with no UIRect takes over its parent's rectangle, including the parent's scale, as
  // the comparison further down shows.
  Object* filler = world.CreateObject("Filler", &panel->transform);  // no UIRect: fills

  auto [ctl, cbr] = Corners(child);
  EXPECT_TRUE(Near(ctl, {170, 520}) && Near(cbr, {190, 530}));

  // The pivot is the panel's centre at (270, 480), so doubling 200 x 100 reaches 200 pixels to
  // each side and 100 up and down. The child stays in the bottom-left corner and becomes 40 x 20.
  panel->transform.SetLocalScale({2, 2, 1});
  auto [ptl, pbr] = Corners(panel);
  EXPECT_TRUE(Near(ptl, {70, 380}) && Near(pbr, {470, 580})) << ptl.x << "," << ptl.y;
  auto [c2tl, c2br] = Corners(child);
  EXPECT_TRUE(Near(c2tl, {70, 560}) && Near(c2br, {110, 580})) << c2tl.x << "," << c2tl.y;
  auto [ftl, fbr] = Corners(filler);
  EXPECT_TRUE(Near(ftl, ptl) && Near(fbr, pbr));

  // The scale goes back to 1 first so that the offset is measured on its own: 15 to the right, and
  // 5 down because y is up in the transform.
  panel->transform.SetLocalScale({1, 1, 1});
  panel->transform.SetLocalPosition({15, -5, 0});  // reference units, y up
  auto [mtl, mbr] = Corners(panel);
  EXPECT_TRUE(Near(mtl, {185, 435}) && Near(mbr, {385, 535})) << mtl.x << "," << mtl.y;
}

TEST_F(UiLayout, RotationTurnsTheRectangleAboutItsPivot) {
  Object* canvas = MakeCanvas();
  Object* bar = MakeBox(canvas, "Bar", {270, 480}, {100, 20});
  bar->transform.SetLocalEulerAngles({0, 0, 90});  // counter-clockwise on screen
  // The order follows the object, not the screen: c[0] remains the bar's own top-left corner after
  // the turn. Its offset from the pivot, (-50, 10) with y up, turns into (-10, -50), which is
  // (260, 530) on screen.
  Vec2 c[4];
  ASSERT_TRUE(Ui().ScreenCorners(*bar, c));
  // The top-left corner swings to the bottom-left; the bar now stands upright.
  EXPECT_TRUE(Near(c[0], {260, 530}, 1e-2f)) << c[0].x << "," << c[0].y;
  EXPECT_TRUE(Near(c[2], {280, 430}, 1e-2f)) << c[2].x << "," << c[2].y;
}

TEST_F(UiLayout, InactiveObjectsHideTheirSubtree) {
  Object* canvas = MakeCanvas();
  Object* panel = MakeBox(canvas, "Panel", {100, 100}, {50, 50});
  Object* child = MakeBox(panel, "Child", {10, 10}, {5, 5});
  child->AddComponent<Image>();
  Vec2 c[4];
  EXPECT_EQ(Collect().size(), 1u);
  panel->SetActive(false);
  // Corners are refused for an active child when its parent is inactive, so callers have to check
  // the result before reading the array.
  EXPECT_FALSE(Ui().ScreenCorners(*child, c));
  EXPECT_TRUE(Collect().empty());
  // The panel is switched back on first, so the empty result below can come only from the disabled
  // canvas.
  panel->SetActive(true);
  canvas->GetComponent<Canvas>()->SetEnabled(false);
  EXPECT_TRUE(Collect().empty());
}

TEST_F(UiLayout, DrawOrderIsCanvasSortOrderThenCreationThenHierarchy) {
  // The red value serves as a label that can be read back from each collected quad.
  auto addImage = [&](Object* parent, const char* name, float red) {
    Object* o = MakeBox(parent, name, {50, 50}, {10, 10});
    o->AddComponent<Image>()->color = Color(red, 0, 0, 1);
    return o;
  };
  Object* top = MakeCanvas("Top");
  // Created first but drawn last, because a higher sortOrder outranks creation order.
  top->GetComponent<Canvas>()->sortOrder = 5;
  Object* first = MakeCanvas("First");
  Object* second = MakeCanvas("Second");
  addImage(top, "T", 0.9f);
  // Added before the images of First, yet expected after them: canvases of equal sortOrder go by
  // their own creation. Within First, a parent comes before its child and the child before the
  // parent's next sibling.
  addImage(second, "S", 0.6f);
  Object* parent = addImage(first, "P", 0.1f);
  addImage(parent, "PChild", 0.2f);
  addImage(first, "PSibling", 0.3f);
  addImage(first, "Hidden", 0.4f)->SetActive(false);

  std::vector<float> order;
  for (const ScreenQuad& q : Collect()) order.push_back(q.color.r);
  EXPECT_EQ(order, (std::vector<float>{0.1f, 0.2f, 0.3f, 0.6f, 0.9f}));
}

}  // namespace
}  // namespace engine::uitest

namespace engine::uitest {
namespace {

class UiSafeAreaAndRows : public UiTest {
 protected:
  // The insets belong to Screen rather than to the world under test, so without this reset they
  // would carry over into later tests.
  void TearDown() override {
    Screen::SetSafeAreaInsets({});
    UiTest::TearDown();
  }
};

TEST_F(UiSafeAreaAndRows, TheSafeAreaKeepsItsContentClearOfTheInsets) {
  Object* canvas = MakeCanvas();
  Object* safe = world.CreateObject("Safe", &canvas->transform);  // fills the canvas
  safe->AddComponent<SafeArea>();
  Object* topLeft = MakeRect(safe, "TopLeft", {0, 1}, {0, 1}, {0, 1}, {0, 0}, {50, 20});
  struct Case {
    int w, h;
    // The order is left, top, right, bottom. Insets are not multiplied by the canvas scale: at
    // 1080 x 1920, {10, 88, 20, 68} leaves (10, 88) to (1060, 1852). When left and right overlap,
    // 300 + 300 in 540, the area collapses to zero width at 270.
    Screen::Insets insets;  // picture pixels
    Vec2 safeTL, safeBR, topLeftTL;
  } cases[] = {
      {540, 960, {}, {0, 0}, {540, 960}, {0, 0}},                        // desktop
      {540, 960, {0, 44, 0, 34}, {0, 44}, {540, 926}, {0, 44}},          // notch, bar
      {1080, 1920, {10, 88, 20, 68}, {10, 88}, {1060, 1852}, {10, 88}},  // at scale 2
      {540, 960, {300, 0, 300, 0}, {270, 0}, {270, 960}, {270, 0}},      // too wide
  };
  for (const Case& c : cases) {
    Screen::SetSize(c.w, c.h);
    Screen::SetSafeAreaInsets(c.insets);
    auto [tl, br] = Corners(safe);
    EXPECT_TRUE(Near(tl, c.safeTL) && Near(br, c.safeBR))
        << c.w << "x" << c.h << ": " << tl.x << "," << tl.y << " " << br.x << "," << br.y;
    auto [ctl, cbr] = Corners(topLeft);
    EXPECT_TRUE(Near(ctl, c.topLeftTL)) << c.w << "x" << c.h << ": " << ctl.x << "," << ctl.y;
  }
}

// Three 30-unit cells and two gaps of 10 take 110 of the strip's 300. Centring starts them at 10 +
// 95 = 105, and vertical centring in 40 adds (40 - 30) / 2 = 5 to the strip's top of 10.
TEST_F(UiSafeAreaAndRows, ARowPlacesActiveChildrenInEqualCells) {
  Object* canvas = MakeCanvas();
  Object* strip = MakeRect(canvas, "Strip", {0, 1}, {0, 1}, {0, 1}, {10, -10}, {300, 40});
  auto* row = strip->AddComponent<HorizontalLayoutGroup>();
  row->cellSize = {30, 30};
  row->spacing = 10;
  std::vector<Object*> icons;
  for (int i = 0; i < 3; ++i) {
    Object* icon = world.CreateObject("Icon", &strip->transform);
    icon->AddComponent<UIRect>()->sizeDelta = {999, 999};  // ignored inside a row
    icons.push_back(icon);
  }
  struct Case {
    TextAlignment alignment;
    float firstLeft, top;
  } cases[] = {
      {TextAlignment::MiddleLeft, 10, 15},
      {TextAlignment::UpperCenter, 10 + (300 - 110) / 2.0f, 10},
      {TextAlignment::LowerRight, 10 + 300 - 110, 20},
  };
  for (const Case& c : cases) {
    row->alignment = c.alignment;
    for (int i = 0; i < 3; ++i) {
      auto [tl, br] = Corners(icons[static_cast<std::size_t>(i)]);
      EXPECT_TRUE(Near(tl, {c.firstLeft + i * 40, c.top}) && Near(br, tl + Vec2{30, 30}))
          << static_cast<int>(c.alignment) << " icon " << i << ": " << tl.x << "," << tl.y;
    }
  }
  // An inactive or destroyed child gives up its cell; the others close up.
  row->alignment = TextAlignment::MiddleLeft;
  // With the first icon inactive, the second moves into the first cell at x 10.
  icons[0]->SetActive(false);
  EXPECT_TRUE(Near(Corners(icons[1]).first, {10, 15}));
  // The pointer in icons[1] must not be used after this. The third icon has to reach the first
  // cell at the very next query.
  world.Destroy(icons[1]);
  EXPECT_TRUE(Near(Corners(icons[2]).first, {10, 15}));
}

}  // namespace
}  // namespace engine::uitest
