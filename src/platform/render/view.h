// Picture geometry shared by the renderer, the camera and the pointer: where the portrait
// picture sits inside the window (filling it when its shape is a portrait one, else centred
// between bars, never stretched), and how an orthographic camera maps world units to picture
// pixels (origin top-left, y down) and back.
#pragma once

#include "platform/core/math.h"

namespace engine {

class Camera;

// The game is drawn at the window's own shape when that lies between these two, width to
// height: every phone from 9:16 to 9:21 held upright and a tablet at 3:4. The camera keeps its
// width in world units and shows more or less of the arena's length.
constexpr int kTallestAspectWidth = 9;
constexpr int kTallestAspectHeight = 21;
constexpr int kWidestAspectWidth = 3;
constexpr int kWidestAspectHeight = 4;
// The shape of recorded clips and of the default picture.
constexpr int kPictureAspectWidth = 9;
constexpr int kPictureAspectHeight = 16;
// The picture's size when there is no window.
constexpr int kDefaultPictureWidth = 540;
constexpr int kDefaultPictureHeight = 960;

struct PixelRect {
  int x = 0, y = 0;  // from the top-left
  int width = 0, height = 0;
  bool Empty() const { return width <= 0 || height <= 0; }
  constexpr bool operator==(const PixelRect&) const = default;
};

// The largest rectangle of the aspect centred in a drawable area; the rest are bars (or, for
// a clip of one shape taken from a picture of another, what the clip leaves out).
PixelRect LetterboxRect(int drawableWidth, int drawableHeight,
                        int aspectWidth = kPictureAspectWidth,
                        int aspectHeight = kPictureAspectHeight);

// Where the picture goes in a drawable area: all of it for a portrait shape between the
// tallest and the widest, else the largest rectangle of the nearer limit, centred.
PixelRect PictureRect(int drawableWidth, int drawableHeight);

// Margins along the four edges, in pixels.
struct EdgeInsets {
  float left = 0, top = 0, right = 0, bottom = 0;
  constexpr bool operator==(const EdgeInsets&) const = default;
};

// The drawable area's unsafe margins (notch, rounded corners, system bars) as margins of the
// picture inside it: a bar already keeps its part clear, and no margin reaches past the
// picture's far edge.
EdgeInsets InsetsInPicture(const EdgeInsets& drawable, const PixelRect& picture, int drawableWidth,
                           int drawableHeight);

// An orthographic view: the camera's placement and the picture it fills.
struct CameraView {
  Vec2 position;
  float rotation = 0;  // degrees about z, counter-clockwise
  float orthographicSize = 5;
  int width = kDefaultPictureWidth;
  int height = kDefaultPictureHeight;

  // Picture pixels per world unit.
  float PixelsPerUnit() const;
  Vec2 WorldToPixel(Vec2 world) const;
  Vec2 PixelToWorld(Vec2 pixel) const;
};

CameraView ViewOf(const Camera& camera, int width, int height);

}  // namespace engine
