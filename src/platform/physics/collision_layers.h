// Collision layers: which colliders meet, read from assets/physics/collision_layers.json:
//   { "layers": ["Default", "Hero", "Goblins", "HeroShots"],
//     "ignore": [["HeroShots", "HeroShots"], ["HeroShots", "Hero"]] }
// Every pair of layers meets unless "ignore" lists it. A collider names its layer in its
// `layer` field; empty means Default, an unknown name is warned about once and is Default.
// Colliders of layers that ignore each other never touch and never report a trigger contact,
// and cost the physics nothing: a trigger that can only ever care about a few layers (a
// pellet, a pick-up) should ignore the rest. At most 16 layers; "Default" must be one.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/data/reflect.h"

namespace engine {

class CollisionLayers {
 public:
  static constexpr int kMaxLayers = 16;

  // Only Default, which meets itself (used when the file is missing or bad).
  CollisionLayers();

  // Parses the file's JSON; throws DataError naming the file and the problem.
  static CollisionLayers Parse(const Json& j, const std::string& file);
  // The game's layers, read once from the assets; a bad file is logged and only Default is
  // used; a missing one means every collider meets every other.
  static const CollisionLayers& Game();
  // Reads the file again at the next Game() (tests; asset roots changed).
  static void Reload();

  // -1 for an unknown name; "" is Default.
  int IndexOf(std::string_view name) const;
  // IndexOf, with unknown names warned about once and put in Default.
  int Resolve(std::string_view name) const;
  bool Meet(int a, int b) const { return (masks_[a] >> b) & 1u; }
  // Box2D's category and mask bits of a layer.
  std::uint16_t Category(int layer) const { return static_cast<std::uint16_t>(1u << layer); }
  std::uint16_t Mask(int layer) const { return masks_[layer]; }
  const std::vector<std::string>& Names() const { return names_; }

 private:
  std::vector<std::string> names_;
  int defaultIndex_ = 0;
  std::uint16_t masks_[kMaxLayers];
};

}  // namespace engine
