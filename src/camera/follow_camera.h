// Keeps its own object (the camera, or a rig that carries it) at the offset from the followed
// object that it had at start, rigidly or with a smooth lag. It moves in late update, after
// the followed object has moved in the frame.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace lumenkit::camera {

class FollowCamera : public engine::Component {
 public:
  engine::Ref<engine::Object> objectToFollow;
  bool smooth = false;
  float smoothTime = 0.3f;  // seconds of lag when smooth

 protected:
  void Start() override;
  void LateUpdate() override;

 private:
  engine::Vec3 velocity;  // kept by the smoothing between frames
  engine::Vec3 _delta;    // own position minus the followed object's, fixed at start
};

}  // namespace lumenkit::camera
