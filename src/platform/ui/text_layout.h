// Placing the glyphs of a text in its box, in whole pixels.
//
// Rules:
// - one font pixel covers `pixel` box units (the UI passes window pixels), so a glyph cell is
//   width * pixel by cellHeight * pixel and a line lineHeight * pixel;
// - lines break at '\n'; with wrapping on, also before a word that would cross the box's right
//   edge (at the space before it, which is dropped), and inside a word longer than the box;
// - a line's width for alignment ends at its last visible glyph's ink: spaces and the spacing
//   after the last glyph do not count;
// - every character keeps its place whatever its colour, so a hidden (transparent) tail of a
//   text never moves the visible part;
// - offsets for centring round to whole box units;
// - a bold character is drawn twice, the second copy one font pixel to the right, so it takes
//   one font pixel more room.
#pragma once

#include <span>
#include <vector>

#include "platform/ui/font.h"
#include "platform/ui/markup.h"
#include "platform/ui/ui.h"

namespace engine {

struct TextBox {
  float width = 0;
  float height = 0;
  int pixel = 1;  // box units per font pixel
  TextAlignment alignment = TextAlignment::UpperLeft;
  bool wrap = true;
};

// One glyph to draw: its cell's top-left corner from the box's top-left, y down.
struct PlacedGlyph {
  const Glyph* glyph;
  int x, y;
  Color color;
  bool bold = false;
  int link = -1;    // the link of the text it belongs to (MarkupSpan::link)
  int advance = 0;  // box units to the next glyph on its line
};

// Buffers reused between calls so that laying out text every frame does not allocate.
struct TextLayoutScratch {
  struct Char {
    char32_t c;
    const Glyph* glyph;
    Color color;
    bool bold;
    int link;
  };
  struct Line {
    std::size_t begin, end;
    int width;
  };
  std::vector<Char> chars;
  std::vector<Line> lines;
};

// Appends the glyphs of the spans to `out` (glyphs without ink included, for callers that
// count characters). Returns the number of lines.
int LayoutText(std::span<const MarkupSpan> spans, const PixelFont& font, const TextBox& box,
               TextLayoutScratch& scratch, std::vector<PlacedGlyph>& out);

}  // namespace engine
