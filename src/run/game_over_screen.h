// The run's body count on an end screen, kept up to date every frame, with its label in the
// singular for one goblin.
#pragma once

#include <string>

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
  engine::Ref<engine::Text> bodyCountLabel;  // optional
  std::string labelOne = "GOBLIN SLAIN";
  std::string labelMany = "GOBLINS SLAIN";

 protected:
  void Update() override;
};

}  // namespace _local::Scripts
