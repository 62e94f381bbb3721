// Shows one sprite picked at random from a list when its object wakes, so copies of one
// template (blood splats, floor tiles, debris) do not all look alike.
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/pool.h"
#include "platform/render/sprite.h"

namespace _local::Scripts {

class RandomSprite : public engine::Component {
 public:
  // From the small pool: a copy of the list comes with every splat.
  engine::PoolVector<const engine::Sprite*> sprites;
  // Also flip the picture at random, for twice the variety.
  bool randomFlip = false;

 protected:
  void Wake() override;
};

}  // namespace _local::Scripts
