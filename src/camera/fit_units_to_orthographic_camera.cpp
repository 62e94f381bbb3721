/*
 * Works out an orthographic size, which is half the view's height in world units, from the number
 * of units that must span one screen axis. The fit runs at wake and, with adjustEveryFrame set,
 * again on each physics step.
 */
#include "camera/fit_units_to_orthographic_camera.h"

#include "platform/core/log.h"
#include "platform/data/reflect.h"

namespace lumenkit::camera {

void FitUnitsToOrthographicCamera::AdjustCameraSize() {
  if (!camera) camera = engine::Ref<engine::Camera>(engine::Camera::Main());
  engine::Camera* c = camera.get();
  if (!c) return;  // no camera in the scene yet: nothing to size
  if (fitToAxis == Axis2d::Vertical) {
    c->orthographicSize = unitsToFit * 0.5f;
  } else {
    const float h = static_cast<float>(engine::Screen::Height());
    const float w = static_cast<float>(engine::Screen::Width());
    // The wanted width is turned into a height first: 9 units across a 900 by 1600 screen give 9 *
    // 1600 / 900 * 0.5 = 8.
    c->orthographicSize = unitsToFit * h / w * 0.5f;
  }
}

void FitUnitsToOrthographicCamera::Wake() {
  AdjustCameraSize();
  if (adjustEveryFrame)
    engine::Log::Warning(
        "adjustEveyFrame enabled - don't forget to disable it in production mode - it may affect "
        "performance");
}

void FitUnitsToOrthographicCamera::PhysicsStep() {
  if (adjustEveryFrame) AdjustCameraSize();
}

WB_REGISTER_ENUM(Axis2d, "Axis2d", {{"Horizontal", 0}, {"Vertical", 1}});

WB_REGISTER_COMPONENT(FitUnitsToOrthographicCamera, "FitUnitsToOrthographicCamera") {
  t.WB_FIELD(fitToAxis)
      .WB_FIELD(unitsToFit)
      .WB_FIELD(camera)
      .WB_FIELD(adjustEveryFrame)
      .Op("AdjustCameraSize", &FitUnitsToOrthographicCamera::AdjustCameraSize);
}

}  // namespace lumenkit::camera
