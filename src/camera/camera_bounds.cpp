#include "camera/camera_bounds.h"

#include <algorithm>

#include "platform/data/reflect.h"

namespace lumenkit::camera {

float CameraBounds::Clamp(float centre, float halfView, float min, float max) {
  if (max - min <= 2 * halfView) return (min + max) * 0.5f;
  return std::clamp(centre, min + halfView, max - halfView);
}

void CameraBounds::LateUpdate() {
  const engine::Camera* c = camera.get();
  if (!c) return;
  const float halfHeight = c->orthographicSize;
  const float halfWidth = halfHeight * static_cast<float>(engine::Screen::Width()) /
                          static_cast<float>(engine::Screen::Height());
  // The rig's centre is bounded, not the camera's: a shake on the camera still shows at an edge.
  const engine::Vec3 at = transform().Position();
  engine::Vec3 p = at;
  p.x = Clamp(p.x, halfWidth, boundsMin.x, boundsMax.x);
  p.y = Clamp(p.y, halfHeight, boundsMin.y, boundsMax.y);
  if (!(p == at)) transform().SetPosition(p);
}

WB_REGISTER_COMPONENT(CameraBounds, "CameraBounds") {
  t.WB_FIELD(camera).WB_FIELD(boundsMin).WB_FIELD(boundsMax);
}

}  // namespace lumenkit::camera
