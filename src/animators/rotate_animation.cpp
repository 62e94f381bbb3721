#include "animators/rotate_animation.h"

#include <cmath>

#include "platform/core/time.h"
#include "platform/data/reflect.h"

namespace Whirlboom {

void RotateAnimation::Update() {
  engine::Vec3 e = transform().LocalEulerAngles();
  // Kept within a turn so that a decoration left spinning for hours keeps its precision.
  e.z = std::fmod(e.z + angluarSpeed * engine::Time::DeltaTime(), 360.0f);
  transform().SetLocalEulerAngles(e);
}

WB_REGISTER_COMPONENT(RotateAnimation, "RotateAnimation") {
  t.WB_FIELD(angluarSpeed);
}

}  // namespace Whirlboom
