/*
 * Wake fixes both end points from the starting position, overwriting whatever positionA and
 * positionB held; Update then places the object by elapsed time and flips forward at each end.
 */
#include "animators/lerp_boomerang.h"

#include "platform/core/time.h"
#include "platform/data/reflect.h"

namespace _local::Scripts {

void LerpBoomerang::Wake() {
  const engine::Vec3 start = transform().Position();
  positionA = start + positionADelta;
  positionB = start + positionBDelta;
}

void LerpBoomerang::Update() {
  timePassedSinceLoopStart += engine::Time::DeltaTime();
  // Tested before the division below, so a loopSeconds of 0 never reaches it.
  if (timePassedSinceLoopStart >= loopSeconds) {
    timePassedSinceLoopStart = 0;  // the surplus is dropped
    transform().SetPosition(forward ? positionB : positionA);
    forward = !forward;
    return;
  }
  const engine::Vec3 from = forward ? positionA : positionB;
  const engine::Vec3 to = forward ? positionB : positionA;
  // With loopSeconds 5 and 2 seconds passed, f is 0.4: two fifths of the leg.
  const float f = timePassedSinceLoopStart / loopSeconds;
  transform().SetPosition(from + (to - from) * f);
}

WB_REGISTER_COMPONENT(LerpBoomerang, "LerpBoomerang") {
  t.WB_FIELD(positionADelta)
      .WB_FIELD(positionBDelta)
      .WB_FIELD(positionA)
      .WB_FIELD(positionB)
      .WB_FIELD(loopSeconds)
      .WB_FIELD(forward)
      .WB_FIELD(timePassedSinceLoopStart);
}

}  // namespace _local::Scripts
