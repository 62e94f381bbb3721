#include "arena/rounded_corner.h"

#include <cmath>

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/data/reflect.h"
#include "platform/physics/physics.h"

namespace _local::Scripts {

void RoundedCorner::Wake() {
  if (!(radius > 0) || segments < 1 || !(thickness > 0) || intoRoom.x == 0 || intoRoom.y == 0) {
    engine::Log::Warning(engine::Format(
        "RoundedCorner on '{0}' needs a positive radius and thickness, at least one segment and "
        "a diagonal into the room; the corner stays square",
        object().Path()));
    return;
  }
  const float sx = intoRoom.x > 0 ? 1.0f : -1.0f;
  const float sy = intoRoom.y > 0 ? 1.0f : -1.0f;
  const engine::Vec2 centre{sx * radius, sy * radius};  // of the circle, from the corner
  const float step = 90.0f / static_cast<float>(segments);
  // Each face touches the circle in its middle and meets its neighbours (and the walls) a
  // little past its ends; the overshoot lies behind the neighbour, out of the room.
  const float halfLength = radius * std::tan(0.5f * step * engine::kDeg2Rad) + 0.25f;
  engine::World* world = object().GetWorld();
  for (int i = 0; i < segments; ++i) {
    const float t = (static_cast<float>(i) + 0.5f) * step * engine::kDeg2Rad;
    const engine::Vec2 out{-sx * std::cos(t), -sy * std::sin(t)};  // from the centre to the wall
    const engine::Vec2 at = centre + out * (radius + 0.5f * thickness);
    engine::Object* piece = world->CreateObject(engine::Format("Face {0}", i), &transform());
    piece->SetTag(object().Tag());
    piece->transform.SetLocalPosition({at.x, at.y, 0});
    piece->transform.SetLocalEulerAngles({0, 0, engine::AngleOf(out)});
    auto* box = piece->AddComponent<engine::BoxCollider2D>();
    box->size = {thickness, 2 * halfLength};
  }
}

WB_REGISTER_COMPONENT(RoundedCorner, "RoundedCorner") {
  t.WB_FIELD(intoRoom).WB_FIELD(radius).WB_FIELD(segments).WB_FIELD(thickness);
}

}  // namespace _local::Scripts
