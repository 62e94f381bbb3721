// Sprites: pixel art written as text grids with a palette, turned into pictures at load.
//
// assets/sprites/palette.json:   { "colors": { "k": "#1b1420", "w": "#f4ecd8", ... } }
// assets/sprites/**/<sheet>.sprites.json:
//   { "pixelsPerUnit": 16,                    // optional, default 16
//     "palette": { "r": "#c04030" },          // optional, adds to / overrides the shared one
//     "sprites": {
//       "hero_idle_0": { "pivot": [0.5, 0.5],  // optional, fraction of the size from bottom-left
//                        "border": [2, 2, 2, 2], // optional 9-slice border l, b, r, t (pixels)
//                        "pixelsPerUnit": 16,    // optional
//                        "rows": [ "..kk..", ".kwwk.", ... ] } } }
// In rows, '.' and ' ' are transparent; every other character must be in the palette. All
// rows of a sprite have the same length. Sprite names are unique across all sheets.
// Code may also register sprites it draws itself (Sprites::Register).
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"
#include "platform/data/named_asset.h"
#include "platform/render/pixmap.h"

namespace engine {

class Sprite {
 public:
  std::string name;
  std::string file;  // where it was defined; empty for sprites drawn by code
  Pixmap image;
  Vec2 pivot{0.5f, 0.5f};
  float pixelsPerUnit = 16;
  std::array<int, 4> border{0, 0, 0, 0};  // left, bottom, right, top in pixels
  // Size in world units.
  Vec2 WorldSize() const { return {image.width / pixelsPerUnit, image.height / pixelsPerUnit}; }
  // Free for the renderer: where the sprite sits in its texture pages (-1: not yet placed).
  mutable int rendererSlot = -1;
};

using SpriteRef = const Sprite*;

class Sprites {
 public:
  // Null when no sprite has that name. Loads every sheet on first use.
  static const Sprite* Find(std::string_view name);
  // Throws DataError when no sprite has that name.
  static const Sprite& Get(std::string_view name);
  // Adds a sprite drawn by code; replaces none (throws when the name is taken).
  static const Sprite& Register(std::string name, Pixmap image, float pixelsPerUnit = 16,
                                Vec2 pivot = {0.5f, 0.5f});
  // Every sprite, in name order.
  static std::vector<const Sprite*> All();
  // Loads every sheet now; throws DataError (file, sprite, problem) on bad data.
  static void LoadAll();
  // Forgets everything (tests; asset roots changed).
  static void Clear();
  // Parses the text of one sheet file into sprites (exposed for tests and tools); throws
  // DataError naming `file` on bad data.
  static std::vector<std::unique_ptr<Sprite>> ParseSheet(std::string_view text,
                                                         const std::string& file);
};

// Sprite fields are written as the sprite's name, or null.
template <>
struct NamedAsset<Sprite> {
  static constexpr const char* kExpected = "a sprite name";
  static const Sprite& Get(std::string_view name) { return Sprites::Get(name); }
};

}  // namespace engine
