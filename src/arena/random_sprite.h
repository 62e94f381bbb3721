// Shows one sprite picked at random from a list when its object wakes, so copies of one
// template (blood splats, floor tiles, debris) do not all look alike.
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/render/sprite.h"

namespace _local::Scripts {

class RandomSprite : public engine::Component {
 public:
  std::vector<const engine::Sprite*> sprites;
  // Also flip the picture at random, for twice the variety.
  bool randomFlip = false;

 protected:
  void Wake() override;
};

}  // namespace _local::Scripts
