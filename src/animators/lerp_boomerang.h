// Moves its object back and forth in straight legs between two points fixed at wake (offsets
// from where it starts), one leg every loopSeconds of scaled time. The first leg runs from B
// to A, so on the first frame the object jumps to (almost) B. A loop time of 0 or less puts it
// at A and B on alternate frames.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace _local::Scripts {

class LerpBoomerang : public engine::Component {
 public:
  engine::Vec3 positionADelta;
  engine::Vec3 positionBDelta;
  engine::Vec3 positionA;  // world positions, computed at wake
  engine::Vec3 positionB;
  float loopSeconds = 5;  // one leg
  bool forward = false;   // true while moving from A to B
  float timePassedSinceLoopStart = 0;

 protected:
  void Wake() override;
  void Update() override;
};

}  // namespace _local::Scripts
