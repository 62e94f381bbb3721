// Rectangle maths of the UI, free of objects so it can be checked on its own.
//
// Rules:
// - a canvas covers the screen; its reference units become pixels by the scale factor
//   (reference resolution matched to the screen's width, height, or a logarithmic blend);
// - every rectangle lives in its parent's local space: reference units, origin bottom-left,
//   y up. Anchors are fractions of the parent rectangle; the size is the anchors' span plus
//   sizeDelta; the pivot point sits at the anchors' pivot blend plus anchoredPosition;
// - an object's transform then scales and rotates its rectangle (and everything below it)
//   about the pivot point, and its local position moves it (reference units);
// - window pixels have their origin top-left, y down.
#pragma once

#include "platform/core/math.h"

namespace engine {

struct UiRectRef {
  float x = 0, y = 0, w = 0, h = 0;  // bottom-left corner and size
  Vec2 Min() const { return {x, y}; }
  Vec2 Max() const { return {x + w, y + h}; }
  bool Contains(Vec2 p) const { return p.x >= x && p.y >= y && p.x <= x + w && p.y <= y + h; }
};

// p' = (a*x + c*y + tx, b*x + d*y + ty).
struct Affine2 {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  // The direction a unit vector takes, without the translation.
  Vec2 ApplyVector(Vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
  // this after `inner`: Apply(inner.Apply(p)).
  Affine2 Then(const Affine2& inner) const;
  // False (and leaves *out alone) when the map squashes everything onto a line or a point.
  bool Inverse(Affine2* out) const;
  bool AxisAligned() const { return b == 0 && c == 0; }
};

// Reference units to pixels for a canvas on a screen of the given size. With `expand` the
// whole reference rectangle fits the screen (the smaller of the two scales) and the blend is
// not used: the longer side gains room.
float CanvasScale(Vec2 referenceResolution, float matchWidthOrHeight, int screenWidth,
                  int screenHeight, bool expand = false);

// Where a rectangle sits in its parent's rectangle (both in the parent's local space).
struct RectPlacement {
  UiRectRef rect;
  Vec2 pivotPoint;  // the point that scaling and rotation keep in place
};
RectPlacement PlaceRect(const UiRectRef& parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot,
                        Vec2 anchoredPosition, Vec2 sizeDelta);

// The rectangle with margins taken off its sides (never below zero size).
UiRectRef InsetRect(const UiRectRef& rect, float left, float bottom, float right, float top);

// Cell `index` of a row of `count` equal cells with spacing between them, placed in the parent
// rectangle at `align` (0 left / bottom, 0.5 centre, 1 right / top of the free space).
RectPlacement RowCell(const UiRectRef& parent, int index, int count, Vec2 cellSize, float spacing,
                      Vec2 align);

// The map from a child's local space to its parent's: scale and rotate (degrees,
// counter-clockwise) about the pivot point.
Affine2 PivotTransform(Vec2 pivotPoint, Vec2 scale, float degrees);

// A canvas's local space (reference units, y up) to window pixels (y down).
Affine2 CanvasToWindow(float scale, int screenHeight);

}  // namespace engine
