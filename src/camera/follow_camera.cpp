/*
 * Measures the offset to the followed object once at start, then in each late update moves its own
 * object to the target's position plus that offset, at once or through SmoothDamp.
 */
#include "camera/follow_camera.h"

#include <limits>

#include "platform/core/time.h"
#include "platform/data/reflect.h"

namespace lumenkit::camera {

void FollowCamera::Start() {
  // A target assigned after start gets no offset of its own, since _delta is measured only here.
  if (engine::Object* target = objectToFollow.get())
    _delta = transform().Position() - target->transform.Position();
}

void FollowCamera::LateUpdate() {
  engine::Object* target = objectToFollow.get();
  if (!target) return;
  const engine::Vec3 desired = target->transform.Position() + _delta;
  if (!smooth) {
    transform().SetPosition(desired);
    return;
  }
  transform().SetPosition(engine::SmoothDamp(transform().Position(), desired, velocity, smoothTime,
                                             std::numeric_limits<float>::infinity(),
                                             engine::Time::DeltaTime()));
}

WB_REGISTER_COMPONENT(FollowCamera, "FollowCamera") {
  t.WB_FIELD(objectToFollow).WB_FIELD(smooth).WB_FIELD(smoothTime);
}

}  // namespace lumenkit::camera
