// The pieces an Image draws, in its rectangle's local space (reference units, y up).
//
// Rules:
// - Simple stretches the sprite over the rectangle (or fits it inside, centred, keeping the
//   sprite's proportions);
// - Sliced keeps the sprite's border at a fixed size of `pixelUnits` per sprite pixel and
//   stretches the middle; a rectangle smaller than the borders shrinks them evenly;
// - Filled shows a fraction: Horizontal from the left, Vertical from the bottom, Radial360
//   clockwise from the top (angles measured as if the rectangle were square). A plain radial
//   fill is cut exactly; a sprite's radial fill follows its pixel grid, because a quad can only
//   show an axis-aligned part of a picture.
#pragma once

#include <array>
#include <vector>

#include "platform/ui/layout.h"
#include "platform/ui/ui.h"

namespace engine {

struct ImagePiece {
  // top-left, top-right, bottom-right, bottom-left as seen on screen
  Vec2 corners[4];
  Vec2 uvMin{0, 0};  // part of the picture, (0, 0) its top-left
  Vec2 uvMax{1, 1};
};

// The rectangle shrunk to the given width / height ratio, centred.
UiRectRef FitAspect(const UiRectRef& rect, float aspect);

void SimplePieces(const UiRectRef& rect, std::vector<ImagePiece>& out);

// spriteSize in pixels; border left, bottom, right, top in sprite pixels.
void SlicedPieces(const UiRectRef& rect, Vec2 spriteSize, const std::array<int, 4>& border,
                  float pixelUnits, std::vector<ImagePiece>& out);

// spriteSize in pixels, or (0, 0) for a plain rectangle.
void FilledPieces(const UiRectRef& rect, FillMethod method, float amount, Vec2 spriteSize,
                  std::vector<ImagePiece>& out);

}  // namespace engine
