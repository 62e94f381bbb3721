#include "arena/tile_grid.h"

#include <cstdint>

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/data/reflect.h"
#include "platform/render/components.h"

namespace _local::Scripts {

// A well-mixed 32-bit hash (the finaliser of a common integer hash), so neighbouring cells
// do not pick neighbouring tiles.
namespace {

std::uint32_t Mix(std::uint32_t h) {
  h ^= h >> 16;
  h *= 0x7feb352dU;
  h ^= h >> 15;
  h *= 0x846ca68bU;
  h ^= h >> 16;
  return h;
}

}  // namespace

const engine::Sprite* TileGrid::TileAt(int column, int row) const {
  if (tiles.empty()) return nullptr;
  std::uint32_t h = Mix(static_cast<std::uint32_t>(seed) * 0x9e3779b9U ^
                        Mix(static_cast<std::uint32_t>(column) * 73856093U ^
                            static_cast<std::uint32_t>(row) * 19349663U));
  return tiles[h % tiles.size()];
}

void TileGrid::Start() {
  if (tiles.empty() || columns < 1 || rows < 1) {
    engine::Log::Warning(engine::Format(
        "TileGrid on '{0}' has nothing to lay: it needs tiles and at least one column and row",
        object().Path()));
    return;
  }
  // Centred on the object: an odd count puts a tile centre on it, an even one a joint.
  const float x0 = -0.5f * static_cast<float>(columns - 1) * tileSize;
  const float y0 = -0.5f * static_cast<float>(rows - 1) * tileSize;
  engine::World* world = object().GetWorld();
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      engine::Object* tile =
          world->CreateObject(engine::Format("Tile {0},{1}", c, r), &transform());
      tile->transform.SetLocalPosition(
          {x0 + static_cast<float>(c) * tileSize, y0 + static_cast<float>(r) * tileSize, 0});
      auto* sr = tile->AddComponent<engine::SpriteRenderer>();
      sr->sprite = TileAt(c, r);
      sr->color = color;
      sr->sortingLayer = sortingLayer;
      sr->orderInLayer = orderInLayer;
    }
  }
}

WB_REGISTER_COMPONENT(TileGrid, "TileGrid") {
  t.WB_FIELD(tiles)
      .WB_FIELD(columns)
      .WB_FIELD(rows)
      .WB_FIELD(tileSize)
      .WB_FIELD(seed)
      .WB_FIELD(sortingLayer)
      .WB_FIELD(orderInLayer)
      .WB_FIELD(color);
}

}  // namespace _local::Scripts
