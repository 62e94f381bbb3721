// Markup of UI texts: colours, bold and links.
//   <color=#RRGGBBAA>...</color>, <color=#RRGGBB>...</color>, <b>...</b>,
//   <a href="https://...">...</a>
//
// Rules:
// - a colour tag's colour replaces the red, green and blue of the text; its opacity multiplies
//   the text's opacity, so fading a whole text still fades its coloured parts;
// - colour tags nest up to kMaxMarkupDepth deep; </color> returns to the enclosing colour; an
//   open tag left unclosed colours the rest of the text. Bold nests the same way (</b> ends
//   one level); a link holds a double-quoted address and cannot hold another link;
// - anything that is not exactly one of those tags (unknown tags, bad colours, a closing tag
//   with nothing open, tags nested too deep, a link without its quotes) is kept as plain text;
// - characters in a fully transparent colour are still characters: layout never skips them.
// Parsing allocates nothing beyond the caller's reused output vector: spans point into the
// source text (do not keep them past the text's lifetime).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"

namespace engine {

constexpr int kMaxMarkupDepth = 16;

struct MarkupSpan {
  std::string_view text;  // points into the parsed text
  Color color;
  bool bold = false;
  int link = -1;          // which link of the text (0, 1, ...) the run belongs to; -1: none
  std::string_view href;  // that link's address, pointing into the parsed text
};

// Splits text into runs of one look (colour, bold, link), in order; `out` is cleared first
// (its capacity is kept, so a caller parsing every frame allocates once). Empty runs are left
// out.
void ParseMarkup(std::string_view text, Color base, std::vector<MarkupSpan>& out);

// The text without its valid tags (what a reader sees), appended to `out` after clearing it.
void StripMarkup(std::string_view text, std::string& out);

}  // namespace engine
