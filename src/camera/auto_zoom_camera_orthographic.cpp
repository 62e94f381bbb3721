/*
 * Eases an orthographic camera's size towards a target, and moves that target to the idle size
 * after a wait at the normal size. Start takes the camera's own size as both normal and target;
 * Zoom and ResetToDefaultZoom change only the target, and Update does the moving.
 */
#include "camera/auto_zoom_camera_orthographic.h"

#include <cmath>

#include "platform/core/time.h"
#include "platform/data/reflect.h"

namespace lumenkit::camera {

void AutoZoomCameraOrthographic::Start() {
  _camera = engine::Ref<engine::Camera>(GetComponent<engine::Camera>());
  if (engine::Camera* c = _camera.get()) _defaultZoomLevel = _targetZoomlevel = c->orthographicSize;
}

void AutoZoomCameraOrthographic::Update() {
  engine::Camera* c = _camera.get();
  if (!c) return;
  const float dt = engine::Time::DeltaTime();
  float size = c->orthographicSize;
  // Heading back to normal takes both smoothing steps in one frame, sharing one velocity.
  if (std::fabs(_targetZoomlevel - _defaultZoomLevel) < 0.00001f)
    size = engine::SmoothDamp(size, _targetZoomlevel, _currentSpeed, zoomToDefaultSmoothing,
                              zoomToDefaultSpeed, dt);
  size = engine::SmoothDamp(size, _targetZoomlevel, _currentSpeed, idleZoomSmoothing, idleZoomSpeed,
                            dt);
  c->orthographicSize = size;
  // Without the IsInvoking test, each frame spent at the normal size would queue another Zoom.
  if (idleZoomEnabled && std::fabs(size - _defaultZoomLevel) < 0.0001f && !IsInvoking("Zoom"))
    Invoke("Zoom", zoomTimeOutSeconds, [this] { Zoom(); });
}

void AutoZoomCameraOrthographic::Zoom() {
  _targetZoomlevel = idleZoomSize;
}

void AutoZoomCameraOrthographic::ResetToDefaultZoom() {
  // Drops a pending Zoom, so the idle wait starts afresh once Update finds the size within 0.0001
  // of normal.
  CancelInvoke();
  _targetZoomlevel = _defaultZoomLevel;
}

WB_REGISTER_COMPONENT(AutoZoomCameraOrthographic, "AutoZoomCameraOrthographic") {
  t.WB_FIELD(zoomTimeOutSeconds)
      .WB_FIELD(idleZoomEnabled)
      .WB_FIELD(idleZoomSize)
      .WB_FIELD(idleZoomSpeed)
      .WB_FIELD(idleZoomSmoothing)
      .WB_FIELD(zoomToDefaultSpeed)
      .WB_FIELD(zoomToDefaultSmoothing)
      .Op("Zoom", &AutoZoomCameraOrthographic::Zoom)
      .Op("ResetToDefaultZoom", &AutoZoomCameraOrthographic::ResetToDefaultZoom);
}

}  // namespace lumenkit::camera
