// Keeps what a camera shows inside a rectangle of the world, so a follow never shows the dark
// beyond the arena's walls. It pushes its own object (the rig that the follow moves) back in
// late update, after the follow; list it after the follow on the same object. The camera sits at
// the rig's centre (a shake may move it a little off). Where the view is
// larger than the rectangle it centres the view on it. The view's size is read every frame, so
// a zoomed-in camera gets closer to the edges.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/render/components.h"

namespace lumenkit::camera {

class CameraBounds : public engine::Component {
 public:
  engine::Ref<engine::Camera> camera;
  engine::Vec2 boundsMin{-10, -10};  // world units
  engine::Vec2 boundsMax{10, 10};

  // Where the rig may stand so that a view of that half size stays inside (one axis).
  static float Clamp(float centre, float halfView, float min, float max);

 protected:
  void LateUpdate() override;
};

}  // namespace lumenkit::camera
