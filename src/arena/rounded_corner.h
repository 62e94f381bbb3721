#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace _local::Scripts {

// Rounds an inside corner of the arena: a fan of solid boxes, children of this object, whose
// faces follow a quarter circle from one wall to the other, so the hero can never be wedged
// between two walls and a kick along the curve always slides him out. The object sits on the
// corner where the walls' inner faces meet; the boxes join the nearest Rigidbody2D (a static
// one on this object) and carry this object's tag, so shots stop at them as at a wall.
class RoundedCorner : public engine::Component {
 public:
  // Towards the room along the corner's diagonal: [1, -1] for the top-left corner.
  engine::Vec2 intoRoom{1, -1};
  float radius = 2.5f;
  int segments = 4;
  float thickness = 1;

 protected:
  void Wake() override;
};

}  // namespace _local::Scripts
