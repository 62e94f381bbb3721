/*
 * Checks how an image's rectangle is cut into textured pieces for linear, radial and sliced fills,
 * and how an aspect ratio is fitted into a box. The geometry tests call the functions directly,
 * with y pointing up in rectangles but v counted from the top of the picture. The UiImage tests
 * run the same ideas through a canvas and read back the collected screen quads, where y points
 * down. Corners run clockwise from the top left in rectangular pieces, and many checks rely on
 * that order.
 */
#include <cmath>

#include "platform/ui/image_geometry.h"
#include "ui_test_support.h"

namespace engine::uitest {
namespace {

// The centre is (50, 50) and the area 10000, which the radial expectations below depend on.
const UiRectRef kSquare{0, 0, 100, 100};

// Sums the cross products of successive corners and halves the absolute value, so winding
// direction does not matter. A triangle stored with a repeated corner also works, as the edge
// between equal points adds zero.
float Area(const ImagePiece& p) {  // shoelace
  float twice = 0;
  for (int k = 0; k < 4; ++k) {
    Vec2 a = p.corners[k], b = p.corners[(k + 1) % 4];
    twice += a.x * b.y - b.x * a.y;
  }
  return std::fabs(twice) * 0.5f;
}

// Positions are y up: a quarter of a 40-high rectangle filled vertically is the strip from y 0 to
// 10, showing v 0.75 to 1, the bottom of the picture. An amount of 1.5 behaves as 1.
TEST(ImageFill, LinearFillsCutFromTheirStartSide) {
  struct Case {
    FillMethod method;
    float amount;
    Vec2 topLeft, bottomRight, uvMin, uvMax;
  } cases[] = {
      {FillMethod::Horizontal, 0.25f, {0, 40}, {25, 0}, {0, 0}, {0.25f, 1}},
      {FillMethod::Vertical, 0.25f, {0, 10}, {100, 0}, {0, 0.75f}, {1, 1}},
      {FillMethod::Horizontal, 1.5f, {0, 40}, {100, 0}, {0, 0}, {1, 1}},  // clamped
      {FillMethod::Radial360, 1, {0, 40}, {100, 0}, {0, 0}, {1, 1}},
  };
  for (const Case& c : cases) {
    std::vector<ImagePiece> pieces;
    // A sprite size of {0, 0} stands for no pixel grid, so the cut falls exactly at the requested
    // fraction.
    FilledPieces({0, 0, 100, 40}, c.method, c.amount, {0, 0}, pieces);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_TRUE(Near(pieces[0].corners[0], c.topLeft) && Near(pieces[0].corners[2], c.bottomRight))
        << int(c.method) << " " << c.amount;
    EXPECT_TRUE(Near(pieces[0].uvMin, c.uvMin) && Near(pieces[0].uvMax, c.uvMax));
  }
  for (FillMethod m : {FillMethod::Horizontal, FillMethod::Vertical, FillMethod::Radial360}) {
    std::vector<ImagePiece> pieces;
    FilledPieces(kSquare, m, 0, {0, 0}, pieces);
    FilledPieces(kSquare, m, -1, {0, 0}, pieces);
    EXPECT_TRUE(pieces.empty());
  }
}

TEST(ImageFill, PlainRadialIsCutExactlyClockwiseFromTheTop) {
  // A ray 22.5 degrees off an axis, from the centre, has moved sideways by 50 * tan(22.5) = 20.7
  // when it meets the edge. The first cut therefore ends at (70.7, 100).
  const float t225 = 50 * std::tan(22.5f * kDeg2Rad);
  std::vector<ImagePiece> pieces;
  FilledPieces(kSquare, FillMethod::Radial360, 0.0625f, {0, 0}, pieces);  // 22.5 degrees
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_TRUE(Near(pieces[0].corners[0], {50, 50}));
  EXPECT_TRUE(Near(pieces[0].corners[1], {50, 100}));
  EXPECT_TRUE(Near(pieces[0].corners[2], {50 + t225, 100}));

  pieces.clear();
  // 0.1875 of a turn is 67.5 degrees. The ray has passed the 45 degree corner and meets the right
  // edge at y 70.7, so the piece needs the square's corner as an extra point.
  FilledPieces(kSquare, FillMethod::Radial360, 0.1875f, {0, 0}, pieces);  // past the corner
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_TRUE(Near(pieces[0].corners[2], {100, 100}));
  EXPECT_TRUE(Near(pieces[0].corners[3], {100, 50 + t225}));

  // Whole eighths of a square cover the same fraction of its area.
  for (float amount : {0.125f, 0.25f, 0.625f, 0.875f}) {
    // Each eighth is a triangle of 50 * 50 / 2 = 1250, so 0.625 should cover 6250.
    pieces.clear();
    FilledPieces(kSquare, FillMethod::Radial360, amount, {0, 0}, pieces);
    float area = 0;
    for (const ImagePiece& p : pieces) area += Area(p);
    EXPECT_NEAR(area, amount * 10000, 0.5f) << amount;
  }
  pieces.clear();
  FilledPieces(kSquare, FillMethod::Radial360, 0.625f, {0, 0}, pieces);
  ASSERT_EQ(pieces.size(), 3u);  // two whole quarters, then the bottom-left triangle
  EXPECT_TRUE(Near(pieces[2].corners[1], {50, 0}));
  EXPECT_TRUE(Near(pieces[2].corners[2], {0, 0}));
}

// A sprite's radial fill shows exactly the pixels whose centres lie inside the sweep, each
// with the matching part of the picture.
TEST(ImageFill, SpriteRadialFollowsThePixelGrid) {
  // On a 60 x 40 rectangle each sprite pixel is 10 x 10 units, which is why the grid checks below
  // divide by 10.
  const int w = 6, h = 4;
  const UiRectRef rect{0, 0, 60, 40};
  for (float amount : {0.1f, 0.3f, 0.55f, 0.7f, 0.95f}) {
    std::vector<ImagePiece> pieces;
    FilledPieces(rect, FillMethod::Radial360, amount, {float(w), float(h)}, pieces);
    for (int py = 0; py < h; ++py) {
      for (int px = 0; px < w; ++px) {
        const float fx = (px + 0.5f) / w, fy = 1 - (py + 0.5f) / h;  // py counts from the top
        // Passing x before y measures the angle clockwise from the top. It uses fractions of the
        // rectangle, not units: the top-right pixel has offsets 0.417 and 0.375, so it sits at 48
        // degrees, outside a 0.1 sweep (36) but inside 0.3 (108).
        float angle = std::atan2(fx - 0.5f, fy - 0.5f) * kRad2Deg;
        // atan2 gives negative angles for the left half, which belong to the second half of the
        // sweep.
        if (angle < 0) angle += 360;
        int covering = 0;
        for (const ImagePiece& p : pieces) {
          // Corners 3 and 1 are bottom left and top right. Strict comparisons are enough because
          // piece edges lie between pixels and never pass through a centre.
          Vec2 lo = p.corners[3], hi = p.corners[1];
          Vec2 c{fx * rect.w, fy * rect.h};
          if (c.x > lo.x && c.x < hi.x && c.y > lo.y && c.y < hi.y) ++covering;
        }
        // Counting, rather than testing for any cover, also catches overlapping pieces.
        EXPECT_EQ(covering, angle <= amount * 360 ? 1 : 0)
            << "amount " << amount << " pixel " << px << "," << py;
      }
    }
    for (const ImagePiece& p : pieces) {
      // Whole pixels only, and the picture part matches the place.
      for (Vec2 c : p.corners) {
        EXPECT_NEAR(c.x / 10, std::round(c.x / 10), 1e-4f);
        EXPECT_NEAR(c.y / 10, std::round(c.y / 10), 1e-4f);
      }
      EXPECT_NEAR(p.uvMin.x, p.corners[0].x / rect.w, 1e-5f);
      EXPECT_NEAR(p.uvMin.y, 1 - p.corners[0].y / rect.h, 1e-5f);
      EXPECT_NEAR(p.uvMax.x, p.corners[2].x / rect.w, 1e-5f);
      EXPECT_NEAR(p.uvMax.y, 1 - p.corners[2].y / rect.h, 1e-5f);
    }
  }
}

TEST(ImageSliced, BordersKeepTheirSizeAndShrinkOnlyWhenTheyMustFit) {
  std::vector<ImagePiece> pieces;
  // A 2-pixel border at 3 units a pixel is 6 units wide and spans 2 / 8 = 0.25 of the picture.
  // Pieces are numbered row by row from the top left.
  SlicedPieces({0, 0, 60, 30}, {8, 8}, {2, 2, 2, 2}, 3, pieces);
  ASSERT_EQ(pieces.size(), 9u);
  struct Expect {
    int index;
    Vec2 topLeft, bottomRight, uvMin, uvMax;
  } expect[] = {
      {0, {0, 30}, {6, 24}, {0, 0}, {0.25f, 0.25f}},          // top-left corner
      {4, {6, 24}, {54, 6}, {0.25f, 0.25f}, {0.75f, 0.75f}},  // stretched middle
      {8, {54, 6}, {60, 0}, {0.75f, 0.75f}, {1, 1}},          // bottom-right corner
  };
  for (const Expect& e : expect) {
    const ImagePiece& p = pieces[e.index];
    EXPECT_TRUE(Near(p.corners[0], e.topLeft) && Near(p.corners[2], e.bottomRight)) << e.index;
    EXPECT_TRUE(Near(p.uvMin, e.uvMin) && Near(p.uvMax, e.uvMax)) << e.index;
  }
  pieces.clear();
  // The side borders want 12 units but share 8, so each shrinks to 4. Top and bottom keep 1 * 3 =
  // 3, which puts the first corner's lower edge at 20 - 3 = 17.
  SlicedPieces({0, 0, 8, 20}, {8, 8}, {2, 1, 2, 1}, 3, pieces);  // too narrow for 6 + 6
  ASSERT_EQ(pieces.size(), 6u);  // the middle column has no width left
  EXPECT_TRUE(Near(pieces[0].corners[2], {4, 17}));
}

// Aspect is width over height. In 100 x 40 the height limits the result to 80 x 40, leaving 10 on
// either side; a box that already matches comes back unchanged.
TEST(ImageSimple, PreserveAspectFitsTheSpriteInsideCentred) {
  struct Case {
    UiRectRef rect;
    float aspect;
    UiRectRef fitted;
  } cases[] = {
      {{0, 0, 100, 40}, 2, {10, 0, 80, 40}},
      {{0, 0, 40, 100}, 2, {0, 40, 40, 20}},
      {{5, 5, 20, 10}, 2, {5, 5, 20, 10}},
  };
  for (const Case& c : cases) {
    UiRectRef r = FitAspect(c.rect, c.aspect);
    EXPECT_TRUE(Near({r.x, r.y}, {c.fitted.x, c.fitted.y}) &&
                Near({r.w, r.h}, {c.fitted.w, c.fitted.h}))
        << r.x << "," << r.y << " " << r.w << "x" << r.h;
  }
}

class UiImage : public UiTest {};

TEST_F(UiImage, SlicedBordersAreWholeScreenPixelsPerSpritePixel) {
  Object* canvas = MakeCanvas();  // pixelScale 3
  Object* frame = MakeBox(canvas, "Frame", {270, 480}, {200, 100});
  Image* image = frame->AddComponent<Image>();
  image->sprite = &Sprites::Get("uitest_frame");
  image->imageType = ImageType::Sliced;
  struct Case {
    int w, h;
    float border;  // pixels of the 2-pixel border on screen
  } cases[] = {{540, 960, 6}, {1080, 1920, 12}, {405, 720, 4}};  // 3, 6 and 2.25 -> 2 a pixel
  for (const Case& c : cases) {
    Screen::SetSize(c.w, c.h);
    auto quads = Collect();
    ASSERT_EQ(quads.size(), 9u);
    // The canvas scale times pixelScale is rounded to a whole number before it sizes the border:
    // 0.75 * 3 = 2.25 becomes 2, so two sprite pixels take 4 on screen.
    EXPECT_FLOAT_EQ(quads[0].corners[1].x - quads[0].corners[0].x, c.border) << c.w;
    EXPECT_FLOAT_EQ(quads[0].corners[3].y - quads[0].corners[0].y, c.border) << c.w;
    EXPECT_EQ(quads[0].sprite, image->sprite);
  }
}

TEST_F(UiImage, PlainRectanglesAndFittedSpritesLandOnWholePixels) {
  Screen::SetSize(405, 720);  // scale 0.75: reference positions fall between pixels
  Object* canvas = MakeCanvas();
  // The left edge, 101 - 16.5 = 84.5 units, falls at 63.375 pixels, so it has to be snapped.
  Object* plain = MakeBox(canvas, "Plain", {101, 101}, {33, 17});
  plain->AddComponent<Image>()->color = Color(0.2f, 0.4f, 0.6f, 0.5f);
  Object* icon = MakeBox(canvas, "Icon", {200, 200}, {100, 100});
  Image* wide = icon->AddComponent<Image>();
  wide->sprite = &Sprites::Get("uitest_wide");  // 4 x 2
  wide->preserveAspect = true;
  auto quads = Collect();
  ASSERT_EQ(quads.size(), 2u);
  EXPECT_EQ(quads[0].sprite, nullptr);
  EXPECT_EQ(quads[0].color, Color(0.2f, 0.4f, 0.6f, 0.5f));
  for (const ScreenQuad& q : quads)
    for (Vec2 p : q.corners) EXPECT_TRUE(p.x == std::floor(p.x) && p.y == std::floor(p.y));
  // A 75 x 75 pixel box at (112.5, 532.5) shows the 2:1 sprite 75 x 37.5 in its middle,
  // rounded to whole pixels.
  EXPECT_TRUE(Near(quads[1].corners[0], {113, 551}))
      << quads[1].corners[0].x << "," << quads[1].corners[0].y;
  // Edges are rounded separately: 187.5 goes to 188 and 532.5 + 18.75 + 37.5 = 588.75 to 589,
  // which makes the sprite 38 pixels high.
  EXPECT_TRUE(Near(quads[1].corners[2], {188, 589}))
      << quads[1].corners[2].x << "," << quads[1].corners[2].y;
}

}  // namespace
}  // namespace engine::uitest
