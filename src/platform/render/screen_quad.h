// Screen-space drawing for overlays (the UI): quads in window pixels, drawn after the world
// sprites in the order given. A service that draws an overlay implements OverlaySource; the
// renderer asks every such service of the world once per frame.
#pragma once

#include <vector>

#include "platform/core/math.h"
#include "platform/render/sprite.h"

namespace engine {

struct ScreenQuad {
  const Sprite* sprite = nullptr;  // null: a plain quad of the colour
  // Corners in pixels from the top-left of the picture: top-left, top-right, bottom-right,
  // bottom-left.
  Vec2 corners[4];
  // Part of the sprite's picture, (0, 0) its top-left, (1, 1) its bottom-right.
  Vec2 uvMin{0, 0};
  Vec2 uvMax{1, 1};
  Color color{1, 1, 1, 1};
};

class OverlaySource {
 public:
  virtual ~OverlaySource() = default;
  // Appends this frame's quads; screen size in pixels.
  virtual void CollectOverlay(std::vector<ScreenQuad>& out, int screenWidth, int screenHeight) = 0;
};

}  // namespace engine
