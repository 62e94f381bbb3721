/*
 * Computes where rectangles sit in their parent and builds the 2D maps that carry points between
 * spaces. Placement gives a rectangle and a pivot point in the parent's space; PivotTransform
 * turns such a point into a map, Then chains maps from the outside in, and CanvasToWindow can end
 * the chain in pixels. Every function depends on its arguments alone.
 */
#include "platform/ui/layout.h"

#include <cmath>

namespace engine {

Affine2 Affine2::Then(const Affine2& in) const {
  Affine2 r;
  r.a = a * in.a + c * in.b;
  r.b = b * in.a + d * in.b;
  r.c = a * in.c + c * in.d;
  r.d = b * in.c + d * in.d;
  r.tx = a * in.tx + c * in.ty + tx;
  r.ty = b * in.tx + d * in.ty + ty;
  return r;
}

// The translation reuses the inverted linear part, since p = M⁻¹p' - M⁻¹t. The limit applies to
// the determinant, so a uniform scale below about 1e-6 already counts as flat.
bool Affine2::Inverse(Affine2* out) const {
  float det = a * d - b * c;
  if (std::fabs(det) < 1e-12f) return false;
  float inv = 1.0f / det;
  Affine2 r;
  r.a = d * inv;
  r.b = -b * inv;
  r.c = -c * inv;
  r.d = a * inv;
  r.tx = -(r.a * tx + r.c * ty);
  r.ty = -(r.b * tx + r.d * ty);
  *out = r;
  return true;
}

float CanvasScale(Vec2 reference, float match, int screenWidth, int screenHeight, bool expand) {
  if (reference.x <= 0 || reference.y <= 0) return 1;
  if (expand)
    return std::min(std::max(1, screenWidth) / reference.x,
                    std::max(1, screenHeight) / reference.y);
  // Blending logarithms makes doubling and halving cancel out. Reference 540x960 on a 1080x960
  // screen gives w = 1, h = 0, and match 0.5 yields 2^0.5, about 1.41.
  float w = std::log2(std::max(1, screenWidth) / reference.x);
  float h = std::log2(std::max(1, screenHeight) / reference.y);
  return std::exp2(w + (h - w) * std::clamp(match, 0.0f, 1.0f));
}

RectPlacement PlaceRect(const UiRectRef& parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot,
                        Vec2 anchoredPosition, Vec2 sizeDelta) {
  Vec2 lo{parent.x + anchorMin.x * parent.w, parent.y + anchorMin.y * parent.h};
  Vec2 hi{parent.x + anchorMax.x * parent.w, parent.y + anchorMax.y * parent.h};
  Vec2 size = hi - lo + sizeDelta;
  // Example across a 200 wide parent at x 0: anchors 0 and 1, sizeDelta -20 and pivot 0.5 give
  // size 180, point 100 and left edge 10.
  Vec2 point{lo.x + (hi.x - lo.x) * pivot.x + anchoredPosition.x,
             lo.y + (hi.y - lo.y) * pivot.y + anchoredPosition.y};
  RectPlacement out;
  out.rect = {point.x - size.x * pivot.x, point.y - size.y * pivot.y, size.x, size.y};
  out.pivotPoint = point;
  return out;
}

UiRectRef InsetRect(const UiRectRef& r, float left, float bottom, float right, float top) {
  UiRectRef out{r.x + left, r.y + bottom, r.w - left - right, r.h - bottom - top};
  // Margins that cross leave a negative width; half of it moves x midway between the crossed
  // edges. Width 10 with margins 8 and 6 gives x + 8, w = -4, then x + 6, w = 0.
  if (out.w < 0) {
    out.x += out.w * 0.5f;
    out.w = 0;
  }
  if (out.h < 0) {
    out.y += out.h * 0.5f;
    out.h = 0;
  }
  return out;
}

RectPlacement RowCell(const UiRectRef& parent, int index, int count, Vec2 cellSize, float spacing,
                      Vec2 align) {
  // Three cells of 36 with spacing 6 take 120; centred in a width of 200 they start at 40, 82 and
  // 124.
  const float row = count * cellSize.x + std::max(0, count - 1) * spacing;
  const float x = parent.x + (parent.w - row) * align.x + index * (cellSize.x + spacing);
  const float y = parent.y + (parent.h - cellSize.y) * align.y;
  RectPlacement out;
  out.rect = {x, y, cellSize.x, cellSize.y};
  out.pivotPoint = {x + cellSize.x * 0.5f, y + cellSize.y * 0.5f};
  return out;
}

Affine2 PivotTransform(Vec2 p, Vec2 scale, float degrees) {
  float cs = 1, sn = 0;
  if (degrees != 0) {
    cs = std::cos(degrees * kDeg2Rad);
    sn = std::sin(degrees * kDeg2Rad);
  }
  Affine2 m;
  m.a = cs * scale.x;
  m.b = sn * scale.x;
  m.c = -sn * scale.y;
  m.d = cs * scale.y;
  // Keep p fixed: p = M p + t.
  m.tx = p.x - (m.a * p.x + m.c * p.y);
  m.ty = p.y - (m.b * p.x + m.d * p.y);
  return m;
}

Affine2 CanvasToWindow(float scale, int screenHeight) {
  Affine2 m;
  m.a = scale;
  m.d = -scale;
  // Shifting by the screen height after the flip puts local y 0 at the window's bottom edge.
  m.ty = static_cast<float>(screenHeight);
  return m;
}

}  // namespace engine
