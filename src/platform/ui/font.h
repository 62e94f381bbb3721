// Pixel fonts of our own, drawn as text grids and turned into one font page sprite at load.
//
// assets/fonts/**/<name>.font.json:
//   { "lineHeight": 12,     // pixels from one line's top to the next
//     "top": 2,             // empty rows above the glyph cells in a line
//     "cellHeight": 9,      // rows of every glyph cell
//     "spacing": 1,         // empty columns after each glyph unless it gives an advance
//     "fallback": "?",      // drawn for characters the font lacks
//     "glyphs": {
//       "A": [".###.", "#...#", ...],                // rows from the top, '#' ink, '.' empty
//       "i": { "rows": ["#", ".", "#"], "advance": 2 } } }
// Keys are single characters (UTF-8). Rows missing at the bottom of a cell are empty; all
// rows of a glyph have the same length. Ink is white on the page, so quads colour it.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/pixmap.h"
#include "platform/render/sprite.h"

namespace engine {

struct Glyph {
  int width = 0;     // columns of the grid
  int advance = 0;   // pixels from this glyph's left edge to the next one's
  bool ink = false;  // false: nothing to draw (a space)
  // Top-left corners on the font page of the glyph (width x cellHeight) and of its outline,
  // the glyph grown by one pixel on every side ((width + 2) x (cellHeight + 2)).
  int x = 0, y = 0;
  int outlineX = 0, outlineY = 0;
};

class PixelFont {
 public:
  std::string name;
  std::string file;
  int lineHeight = 12;
  int top = 0;
  int cellHeight = 9;
  int spacing = 1;

  // The glyph of a character, or the fallback glyph. Never null; valid while the font lives.
  const Glyph& GlyphOf(char32_t c) const;
  bool Has(char32_t c) const;
  // The font page, registered as a sprite when the font loads (and again after
  // Sprites::Clear). Do not store the pointer across frames.
  const Sprite& Page() const;
  const Pixmap& PagePixels() const { return pixels_; }

  // Builds a font from the text of a font file; throws DataError naming the file and the glyph.
  static std::unique_ptr<PixelFont> Parse(std::string_view text, const std::string& file,
                                          std::string name);

 private:
  friend class FontFileReader;  // builds fonts from their files (font.cpp)
  Glyph ascii_[128];
  bool hasAscii_[128] = {};
  std::vector<std::pair<char32_t, Glyph>> others_;  // sorted by character
  Glyph fallback_;
  Pixmap pixels_;
  mutable const Sprite* page_ = nullptr;
  mutable std::string pageName_;
};

class Fonts {
 public:
  // Loads (once) assets/fonts/**/<name>.font.json; throws DataError naming the file.
  static const PixelFont& Get(std::string_view name);
  // Forgets every loaded font (tests; asset roots changed).
  static void Clear();
};

// The next character of UTF-8 text at `pos`, advancing it; malformed bytes read as U+FFFD.
char32_t NextCodePoint(std::string_view text, std::size_t& pos);

}  // namespace engine
