// The run's body count on an end screen, kept up to date every frame.
#pragma once

#include "platform/core/component.h"

namespace engine {
class Text;
}

namespace Whirlboom {
class EnemySpawner;
}

namespace _local::Scripts {

class GameOverScreen : public engine::Component {
 public:
  engine::Ref<Whirlboom::EnemySpawner> enemySpawner;
  engine::Ref<engine::Text> bodyCountText;

 protected:
  void Update() override;
};

}  // namespace _local::Scripts
