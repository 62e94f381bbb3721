/*
 * Places the picture in a drawable area and converts between world units and picture pixels.
 * PictureRect picks a limiting shape and leaves the fitting to LetterboxRect; InsetsInPicture then
 * needs that rectangle and the same drawable size. ViewOf copies a camera's placement into a
 * CameraView, whose two conversions share one scale.
 */
#include "platform/render/view.h"

#include <algorithm>
#include <cmath>

#include "platform/render/components.h"

namespace engine {

PixelRect LetterboxRect(int drawableWidth, int drawableHeight, int aspectWidth, int aspectHeight) {
  PixelRect r;
  if (drawableWidth <= 0 || drawableHeight <= 0 || aspectWidth <= 0 || aspectHeight <= 0) return r;
  const long long dw = drawableWidth, dh = drawableHeight;
  // Cross-multiplying compares the shapes without rounding; long long keeps the products from
  // overflowing.
  if (dw * aspectHeight > dh * aspectWidth) {
    // Wider than the picture: bars left and right.
    r.height = drawableHeight;
    // Adding half the divisor rounds to nearest: 1000x1000 at 9:16 gives 18016 / 32 = 563 wide,
    // with bars of 218 left and 219 right.
    r.width = static_cast<int>((dh * aspectWidth * 2 + aspectHeight) / (2 * aspectHeight));
  } else {
    r.width = drawableWidth;
    r.height = static_cast<int>((dw * aspectHeight * 2 + aspectWidth) / (2 * aspectWidth));
  }
  // A very thin area could round to 0, which would read as empty.
  r.width = std::clamp(r.width, 1, drawableWidth);
  r.height = std::clamp(r.height, 1, drawableHeight);
  r.x = (drawableWidth - r.width) / 2;
  r.y = (drawableHeight - r.height) / 2;
  return r;
}

PixelRect PictureRect(int drawableWidth, int drawableHeight) {
  const long long dw = drawableWidth, dh = drawableHeight;
  if (dw * kWidestAspectHeight > dh * kWidestAspectWidth)
    return LetterboxRect(drawableWidth, drawableHeight, kWidestAspectWidth, kWidestAspectHeight);
  if (dw * kTallestAspectHeight < dh * kTallestAspectWidth)
    return LetterboxRect(drawableWidth, drawableHeight, kTallestAspectWidth, kTallestAspectHeight);
  if (drawableWidth <= 0 || drawableHeight <= 0) return {};
  return {0, 0, drawableWidth, drawableHeight};
}

EdgeInsets InsetsInPicture(const EdgeInsets& drawable, const PixelRect& picture, int drawableWidth,
                           int drawableHeight) {
  if (picture.Empty()) return {};
  auto clip = [](float inset, int bar, int extent) {
    // With a bar of 125, an inset of 100 becomes 0 and one of 150 becomes 25.
    return std::clamp(inset - static_cast<float>(bar), 0.0f, static_cast<float>(extent));
  };
  const int right = drawableWidth - picture.x - picture.width;
  const int bottom = drawableHeight - picture.y - picture.height;
  return {clip(drawable.left, picture.x, picture.width),
          clip(drawable.top, picture.y, picture.height), clip(drawable.right, right, picture.width),
          clip(drawable.bottom, bottom, picture.height)};
}

float CameraView::PixelsPerUnit() const {
  // The orthographic size is half the visible height: 960 pixels at size 5 give 96 per unit. The
  // floor prevents division by zero.
  return static_cast<float>(height) / (2.0f * std::max(orthographicSize, 1e-4f));
}

Vec2 CameraView::WorldToPixel(Vec2 world) const {
  const Vec2 d = Rotate(world - position, -rotation);
  const float ppu = PixelsPerUnit();
  return {width * 0.5f + d.x * ppu, height * 0.5f - d.y * ppu};
}

Vec2 CameraView::PixelToWorld(Vec2 pixel) const {
  const float ppu = PixelsPerUnit();
  // Undoes WorldToPixel in reverse order, so a change to one needs the other; height must not be
  // 0.
  const Vec2 d{(pixel.x - width * 0.5f) / ppu, (height * 0.5f - pixel.y) / ppu};
  return position + Rotate(d, rotation);
}

CameraView ViewOf(const Camera& camera, int width, int height) {
  CameraView v;
  v.position = camera.transform().Position().xy();
  v.rotation = camera.transform().Rotation();
  v.orthographicSize = camera.orthographicSize;
  v.width = width;
  v.height = height;
  return v;
}

}  // namespace engine
