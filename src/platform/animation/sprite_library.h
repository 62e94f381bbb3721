// Sprite libraries for sprite swaps: assets/sprite_libraries/**/<name>.library.json maps a
// category and a label to a sprite (or to null, showing none):
//   { "categories": { "weapon": { "shotgun": "hero_weapon_shotgun", "none": null } } }
// Loaded once per name; SpriteResolver (animator.h) shows the sprites.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/sprite.h"

namespace engine {

class SpriteLibrary {
 public:
  using Labels = std::map<std::string, const Sprite*, std::less<>>;
  std::string name;
  std::string file;
  std::map<std::string, Labels, std::less<>> categories;

  // The sprite of a label (which may be null: the label shows none); nullopt when the
  // library has no such category or label.
  std::optional<const Sprite*> Find(std::string_view category, std::string_view label) const;
  // True the first time a key is passed (warnings once per library).
  bool FirstWarning(std::string_view key) const { return warned_.emplace(key).second; }

  // Loads (once) and returns the library; throws DataError naming the file on bad data.
  static const SpriteLibrary& Get(std::string_view name);
  // Builds a library from the text of a library file; throws DataError naming `file`.
  static std::unique_ptr<SpriteLibrary> Parse(std::string_view text, const std::string& file,
                                              std::string name);
  // Forgets loaded libraries (tests; also needed after Sprites::Clear).
  static void Clear();

 private:
  mutable std::set<std::string, std::less<>> warned_;
};

}  // namespace engine
