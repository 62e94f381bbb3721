/*
 * Builds a grid of child sprites once, at wake, so later changes to the fields do not alter the
 * tiles already made.
 */
#include "hud/tile_fill.h"

#include "platform/core/random.h"
#include "platform/core/world.h"
#include "platform/data/reflect.h"
#include "platform/render/components.h"

namespace _local::Scripts {

void TileFill::Wake() {
  // An empty list or a grid without cells makes no tiles, and the random pick below always has a
  // sprite to choose.
  if (sprites.empty() || columns <= 0 || rows <= 0) return;
  engine::World* world = object().GetWorld();
  // Centred on the object: cell (0, 0) is the bottom-left one.
  const float x0 = -(columns - 1) * tileSize * 0.5f;
  // Four rows of size 1 start at -1.5 and end at 1.5, which puts the object at the middle.
  const float y0 = -(rows - 1) * tileSize * 0.5f;
  for (int y = 0; y < rows; ++y) {
    for (int x = 0; x < columns; ++x) {
      engine::Object* tile = world->CreateObject("Tile", &transform());
      tile->transform.SetLocalPosition({x0 + x * tileSize, y0 + y * tileSize, 0});
      auto r = std::make_unique<engine::SpriteRenderer>();
      // The pick relies on an integer Range that leaves out its upper bound, as size() is not a
      // valid index.
      r->sprite = sprites[static_cast<std::size_t>(
          engine::Random::Range(0, static_cast<int>(sprites.size())))];
      r->sortingLayer = sortingLayer;
      r->orderInLayer = orderInLayer;
      r->color = color;
      tile->AddComponent(std::move(r));
    }
  }
}

WB_REGISTER_COMPONENT(TileFill, "TileFill") {
  t.Field("sprites", &TileFill::sprites)
      .Field("columns", &TileFill::columns)
      .Field("rows", &TileFill::rows)
      .Field("tileSize", &TileFill::tileSize)
      .Field("sortingLayer", &TileFill::sortingLayer)
      .Field("orderInLayer", &TileFill::orderInLayer)
      .Field("color", &TileFill::color);
}

}  // namespace _local::Scripts
