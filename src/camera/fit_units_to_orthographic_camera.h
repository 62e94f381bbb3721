// Sizes an orthographic camera so that a fixed number of world units spans the screen's width
// (or height), whatever the screen's pixel size. The game draws into a 9:16 picture on every
// window, so one fit at wake holds even when a desktop window is resized.
#pragma once

#include <cstdint>

#include "platform/core/component.h"
#include "platform/render/components.h"

namespace lumenkit::camera {

enum class Axis2d : std::int32_t {
  Horizontal = 0,  // unitsToFit world units span the screen's width
  Vertical = 1,    // unitsToFit world units span the screen's height
};

class FitUnitsToOrthographicCamera : public engine::Component {
 public:
  Axis2d fitToAxis = Axis2d::Horizontal;
  float unitsToFit = 0;
  // The camera to size; when none, the scene's main camera, remembered here on first use.
  engine::Ref<engine::Camera> camera;
  // Refit on every physics step (for trying sizes while developing; it costs every frame).
  bool adjustEveryFrame = false;

  void AdjustCameraSize();

 protected:
  void Wake() override;
  void PhysicsStep() override;
};

}  // namespace lumenkit::camera
