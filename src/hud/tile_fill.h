// Covers a rectangle with tiles at wake: one child sprite per cell, picked at random from a
// list (repeat a sprite in the list to make it more common). Floors and wall runs use it so the
// scene files stay short.
#pragma once

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/render/sprite.h"

namespace _local::Scripts {

class TileFill : public engine::Component {
 public:
  std::vector<const engine::Sprite*> sprites;
  int columns = 1;
  int rows = 1;
  float tileSize = 1;  // world units per tile
  std::string sortingLayer = "Floor";
  int orderInLayer = 0;
  engine::Color color{1, 1, 1, 1};

 protected:
  void Wake() override;
};

}  // namespace _local::Scripts
