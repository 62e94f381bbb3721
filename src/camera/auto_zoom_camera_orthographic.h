// Zooms the camera on its own object towards an idle size one time-out after it has settled at
// its normal size, and smoothly back to the normal size on request. The normal size is the
// camera's size at start (a fit at wake sets it first). Everything runs on scaled time: slow
// motion stretches the time-out and the drift, time scale 0 holds both.
#pragma once

#include "platform/core/component.h"
#include "platform/render/components.h"

namespace lumenkit::camera {

class AutoZoomCameraOrthographic : public engine::Component {
 public:
  float zoomTimeOutSeconds = 1;
  bool idleZoomEnabled = true;  // the intro turns it off while it tells its story
  float idleZoomSize = 5;
  float idleZoomSpeed = 0.1f;  // size units per second, at most
  float idleZoomSmoothing = 0.3f;
  float zoomToDefaultSpeed = 0.5f;
  float zoomToDefaultSmoothing = 0.5f;

  // Aims at the idle size (the delayed call "Zoom").
  void Zoom();
  // Cancels a pending "Zoom" and aims at the normal size again.
  void ResetToDefaultZoom();

  float defaultZoomLevel() const { return _defaultZoomLevel; }
  float targetZoomLevel() const { return _targetZoomlevel; }

 protected:
  void Start() override;
  void Update() override;

 private:
  engine::Ref<engine::Camera> _camera;
  float _defaultZoomLevel = 0;
  float _targetZoomlevel = 0;
  float _currentSpeed = 0;
};

}  // namespace lumenkit::camera
