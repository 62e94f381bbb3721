#pragma once

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/render/sprite.h"

namespace _local::Scripts {

// Lays a grid of sprite tiles centred on its object, one child object per tile. Each cell
// picks from `tiles` by a hash of its place and `seed`, so the floor looks the same on every
// run whatever the game's random seed; list a tile twice to make it twice as common.
class TileGrid : public engine::Component {
 public:
  std::vector<const engine::Sprite*> tiles;
  int columns = 1;
  int rows = 1;
  float tileSize = 1;  // world units between tile centres
  int seed = 0;
  std::string sortingLayer = "Floor";
  int orderInLayer = 0;
  engine::Color color{1, 1, 1, 1};

  // The tile a cell shows (column 0 left, row 0 bottom); null when there are no tiles.
  const engine::Sprite* TileAt(int column, int row) const;

 protected:
  void Start() override;
};

}  // namespace _local::Scripts
