// The demo player: it plays through the same pointer a person has. It holds the pointer to slow
// time when goblins come close, and lets go when the hero's spin lines his weapon up with a goblin,
// or, in a crowd, when the recoil would carry him out of it; with nothing to shoot it drifts
// towards power-ups and away from walls. Deterministic: a seeded run repeats exactly.
#pragma once

#include <vector>

#include "platform/core/world.h"

class PlayerController;
namespace Whirlboom {
class LivingBeing;
class Projectile;
class BasePowerUp;
}  // namespace Whirlboom

namespace app {

class Bot : public engine::Service {
 public:
  Bot();
  void PollInput() override;

 private:
  bool holding_ = false;
  bool tapping_ = false;       // a press made this frame, to be let go next frame
  double lastRelease_ = -1e9;  // scaled time of the latest release
  // Kept between frames, so a look at the arena allocates nothing.
  std::vector<PlayerController*> heroes_;
  std::vector<Whirlboom::LivingBeing*> beings_;
  std::vector<Whirlboom::Projectile*> projectiles_;
  std::vector<Whirlboom::BasePowerUp*> powerUps_;
};

}  // namespace app
