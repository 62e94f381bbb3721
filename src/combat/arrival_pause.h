// A goblin that has just come into the arena stands in its puff for a moment before it starts
// to chase, turn and shoot: the player sees where the next one is and gets a breath between a
// kill and its replacement. It can be shot while it stands, and its death is counted as usual.
#pragma once

#include "platform/core/component.h"

namespace _local::Scripts {

class EnemyAI;

class ArrivalPause : public engine::Component {
 public:
  float seconds = 0.6f;  // scaled time

 protected:
  // After the goblin's own start (it comes later in the template), so its death is listened to.
  void Start() override;
  void Update() override;

 private:
  engine::Ref<EnemyAI> _held;
  float _left = 0;
};

}  // namespace _local::Scripts
