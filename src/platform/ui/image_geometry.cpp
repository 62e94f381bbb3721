/*
 * Turns a rectangle into quads with matching picture coordinates and appends them to the caller's
 * vector, which is never cleared here. FilledPieces clamps the amount first, then sends a full one
 * to SimplePieces, a straight partial one to a single cropped quad, and a radial one to
 * RadialPieces, which works quarter by quarter. Corners are y up while picture coordinates are y
 * down, so each builder of textured pieces flips v itself.
 */
#include "platform/ui/image_geometry.h"

#include <cmath>

namespace engine {
namespace {

// An axis-aligned part of the rectangle given in fractions of it (y up); the picture part
// follows the same fractions.
ImagePiece FractionPiece(const UiRectRef& r, Vec2 lo, Vec2 hi) {
  auto at = [&](float fx, float fy) { return Vec2{r.x + fx * r.w, r.y + fy * r.h}; };
  ImagePiece p;
  p.corners[0] = at(lo.x, hi.y);
  p.corners[1] = at(hi.x, hi.y);
  p.corners[2] = at(hi.x, lo.y);
  p.corners[3] = at(lo.x, lo.y);
  // v runs down from the picture's top, so the fractions swap: the bottom quarter, y 0 to 0.25,
  // takes v 0.75 to 1.
  p.uvMin = {lo.x, 1 - hi.y};
  p.uvMax = {hi.x, 1 - lo.y};
  return p;
}

// Clockwise from the top: the directions a quarter starts at.
constexpr Vec2 kQuarterStart[4] = {{0, 1}, {1, 0}, {0, -1}, {-1, 0}};

// Distances from the middle to the pixel edges of one half of an n-pixel axis, in fractions
// of the axis, ascending from 0 to 0.5.
void HalfEdges(int n, std::vector<float>& out) {
  out.clear();
  out.push_back(0);
  // An even axis has a pixel edge at its middle, an odd one a pixel centre, so the first step is a
  // whole or a half pixel: n = 4 gives 0, 0.25, 0.5 and n = 3 gives 0, 1/6, 0.5.
  for (int j = n % 2 == 0 ? 2 : 1; j <= n; j += 2) out.push_back(j / (2.0f * n));
}

void RadialPieces(const UiRectRef& rect, float amount, Vec2 spriteSize,
                  std::vector<ImagePiece>& out) {
  const float degrees = amount * 360.0f;
  const Vec2 centre{0.5f, 0.5f};
  const bool textured = spriteSize.x > 0 && spriteSize.y > 0;
  // Kept between calls to reuse their capacity; HalfEdges refills both before each use.
  static thread_local std::vector<float> across, along;
  for (int q = 0; q < 4; ++q) {
    // The part of the sweep inside this quarter: an amount of 0.4 is 144 degrees, giving 90, 54,
    // then 0, where the loop can stop.
    const float theta = std::clamp(degrees - 90.0f * q, 0.0f, 90.0f);
    if (theta <= 0) break;
    const Vec2 s = kQuarterStart[q];
    const Vec2 p = kQuarterStart[(q + 1) % 4];
    // Here a runs along the quarter's starting direction and b along the one it turns towards; in
    // the first quarter point(0.5, 0.5) is the top right corner.
    auto point = [&](float a, float b) { return centre + s * a + p * b; };
    if (theta >= 90.0f) {
      Vec2 c0 = point(0, 0), c1 = point(0.5f, 0.5f);
      // The directions can be negative, so the corners are sorted into the low and high ends
      // FractionPiece expects.
      out.push_back(FractionPiece(rect, {std::min(c0.x, c1.x), std::min(c0.y, c1.y)},
                                  {std::max(c0.x, c1.x), std::max(c0.y, c1.y)}));
      continue;
    }
    // The edge ray satisfies b = a * t; theta lies strictly between 0 and 90 here, so t is
    // positive and can be divided by.
    const float t = std::tan(theta * kDeg2Rad);
    if (!textured) {
      // Exact: a triangle while the edge ray is on the starting side, else a four-sided piece.
      Vec2 c[4] = {point(0, 0), point(0.5f, 0), {}, {}};
      if (t <= 1) {
        // The ray leaves through the starting side, and the repeated corner makes the quad a
        // triangle: 30 degrees ends at b = 0.289.
        c[2] = c[3] = point(0.5f, 0.5f * t);
      } else {
        c[2] = point(0.5f, 0.5f);
        // Past 45 degrees the ray leaves through the next side instead: 60 degrees meets it at a =
        // 0.5 / 1.732 = 0.289.
        c[3] = point(0.5f / t, 0.5f);
      }
      ImagePiece piece;
      for (int k = 0; k < 4; ++k)
        piece.corners[k] = {rect.x + c[k].x * rect.w, rect.y + c[k].y * rect.h};
      piece.uvMin = {0, 0};
      piece.uvMax = {0, 0};
      out.push_back(piece);
      continue;
    }
    // Textured: one strip per pixel column across the sweep, filled out to the rectangle's
    // side from the first pixel whose centre is inside the sweep.
    const bool acrossIsX = p.x != 0;
    HalfEdges(static_cast<int>(acrossIsX ? spriteSize.x : spriteSize.y), across);
    HalfEdges(static_cast<int>(acrossIsX ? spriteSize.y : spriteSize.x), along);
    for (std::size_t k = 0; k + 1 < across.size(); ++k) {
      const float b0 = across[k], b1 = across[k + 1];
      // Where the ray crosses the middle of this column; pixels further out along a are inside the
      // sweep.
      const float aRay = (b0 + b1) * 0.5f / t;
      // Starting at the outer edge, 0.5, means no pixel centre has been found, and such a column
      // is skipped below. The small tolerance in the search keeps a centre lying on the ray
      // despite rounding. With a 4 x 4 sprite at 45 degrees, the columns start at a = 0 and a =
      // 0.25.
      float a = along.back();
      for (std::size_t e = 0; e + 1 < along.size(); ++e)
        if ((along[e] + along[e + 1]) * 0.5f >= aRay - 1e-6f) {
          a = along[e];
          break;
        }
      if (a >= 0.5f) continue;
      Vec2 c0 = point(a, b0), c1 = point(0.5f, b1);
      out.push_back(FractionPiece(rect, {std::min(c0.x, c1.x), std::min(c0.y, c1.y)},
                                  {std::max(c0.x, c1.x), std::max(c0.y, c1.y)}));
    }
  }
}

}  // namespace

UiRectRef FitAspect(const UiRectRef& r, float aspect) {
  // Leaves the rectangle as it is where the ratio would be meaningless or divide by zero.
  if (aspect <= 0 || r.w <= 0 || r.h <= 0) return r;
  UiRectRef out = r;
  // Only the side that is too long shrinks: 200 x 100 at aspect 1 becomes 100 x 100, moved right
  // by 50.
  if (r.w / r.h > aspect) {
    out.w = r.h * aspect;
    out.x = r.x + (r.w - out.w) * 0.5f;
  } else {
    out.h = r.w / aspect;
    out.y = r.y + (r.h - out.h) * 0.5f;
  }
  return out;
}

void SimplePieces(const UiRectRef& rect, std::vector<ImagePiece>& out) {
  out.push_back(FractionPiece(rect, {0, 0}, {1, 1}));
}

void SlicedPieces(const UiRectRef& r, Vec2 size, const std::array<int, 4>& border, float pixelUnits,
                  std::vector<ImagePiece>& out) {
  float left = border[0] * pixelUnits, bottom = border[1] * pixelUnits;
  float right = border[2] * pixelUnits, top = border[3] * pixelUnits;
  if (left + right > r.w && left + right > 0) {
    // Borders of 40 and 40 in a width of 60 get k = 0.75 and become 30 each, leaving no middle. A
    // negative width counts as 0, so borders cannot turn negative.
    float k = std::max(0.0f, r.w) / (left + right);
    left *= k;
    right *= k;
  }
  if (bottom + top > r.h && bottom + top > 0) {
    float k = std::max(0.0f, r.h) / (bottom + top);
    bottom *= k;
    top *= k;
  }
  const float xs[4] = {r.x, r.x + left, r.x + r.w - right, r.x + r.w};
  const float ys[4] = {r.y, r.y + bottom, r.y + r.h - top, r.y + r.h};
  // Taken from the unshrunk border, so a squeezed border still shows its whole part of the
  // picture: border 4 of 16 pixels cuts at 0.25.
  const float us[4] = {0, border[0] / size.x, 1 - border[2] / size.x, 1};
  const float vs[4] = {1, 1 - border[1] / size.y, border[3] / size.y, 0};  // picture y is down
  for (int j = 2; j >= 0; --j) {
    for (int i = 0; i < 3; ++i) {
      // Drops empty cells, such as those of a zero border or a middle squeezed away.
      if (xs[i + 1] <= xs[i] || ys[j + 1] <= ys[j]) continue;
      ImagePiece p;
      p.corners[0] = {xs[i], ys[j + 1]};
      p.corners[1] = {xs[i + 1], ys[j + 1]};
      p.corners[2] = {xs[i + 1], ys[j]};
      p.corners[3] = {xs[i], ys[j]};
      p.uvMin = {us[i], vs[j + 1]};
      p.uvMax = {us[i + 1], vs[j]};
      out.push_back(p);
    }
  }
}

void FilledPieces(const UiRectRef& rect, FillMethod method, float amount, Vec2 spriteSize,
                  std::vector<ImagePiece>& out) {
  amount = std::clamp(amount, 0.0f, 1.0f);
  if (amount <= 0) return;
  if (amount >= 1) return SimplePieces(rect, out);
  switch (method) {
    case FillMethod::Horizontal:
      out.push_back(FractionPiece(rect, {0, 0}, {amount, 1}));
      break;
    case FillMethod::Vertical:
      out.push_back(FractionPiece(rect, {0, 0}, {1, amount}));
      break;
    case FillMethod::Radial360:
      RadialPieces(rect, amount, spriteSize, out);
      break;
  }
}

}  // namespace engine
