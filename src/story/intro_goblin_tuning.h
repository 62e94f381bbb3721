// The intro's first goblin is tuned for a newcomer's first fight in scene data: a slower walk
// and a harder blow that takes two hearts and throws the hero clear. On a run without the
// intro it is just the run's first goblin, so at start it takes the values of every other
// goblin.
#pragma once

#include "platform/core/component.h"

namespace _local::Scripts {
class EnemyAI;
class MeleeAttack;
}  // namespace _local::Scripts

namespace Whirlboom::CutScenes {

class IntroGoblinTuning : public engine::Component {
 public:
  engine::Ref<_local::Scripts::EnemyAI> enemy;
  engine::Ref<_local::Scripts::MeleeAttack> meleeAttack;
  // A goblin's own values, taken when the intro is already finished.
  float speed = 0.9f;
  int damage = 1;
  float knockBackForce = 45;

 protected:
  void Start() override;
};

}  // namespace Whirlboom::CutScenes
