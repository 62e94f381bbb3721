/*
 * Lays text out in three passes: the spans are decoded into one flat list of characters, the list
 * is cut into lines held as index ranges, and each line is aligned and its glyphs appended to the
 * output. Because the list is flat, a colour or bold change inside a word does not allow a break
 * there. The scratch buffers are cleared on entry, the output is not. Placed glyphs point into the
 * font, so it must outlive them.
 */
#include "platform/ui/text_layout.h"

#include <cmath>

namespace engine {
namespace {

int Round(float v) {
  return static_cast<int>(std::lround(v));
}

using Char = TextLayoutScratch::Char;

// Example: advance 6, bold, pixel 2 gives (6 + 1) * 2 = 14.
int AdvanceOf(const Char& ch, int pixel) {
  return (ch.glyph->advance + (ch.bold ? 1 : 0)) * pixel;
}
int InkOf(const Char& ch, int pixel) {
  return (ch.glyph->width + (ch.bold ? 1 : 0)) * pixel;
}

// Width from the line's start to the end of its last visible glyph's ink.
int InkWidth(const std::vector<Char>& chars, std::size_t begin, std::size_t end, int pixel) {
  // The value end means no visible glyph was found; such a line has width 0.
  std::size_t last = end;
  for (std::size_t k = end; k-- > begin;)
    if (chars[k].c != ' ') {
      last = k;
      break;
    }
  if (last == end) return 0;
  int x = 0;
  for (std::size_t k = begin; k < last; ++k) x += AdvanceOf(chars[k], pixel);
  return x + InkOf(chars[last], pixel);
}

}  // namespace

int LayoutText(std::span<const MarkupSpan> spans, const PixelFont& font, const TextBox& box,
               TextLayoutScratch& s, std::vector<PlacedGlyph>& out) {
  const int pixel = std::max(1, box.pixel);
  auto& chars = s.chars;
  auto& lines = s.lines;
  chars.clear();
  lines.clear();
  for (const MarkupSpan& span : spans) {
    for (std::size_t pos = 0; pos < span.text.size();) {
      char32_t c = NextCodePoint(span.text, pos);
      // Dropped so that "\r\n" makes one break.
      if (c == '\r') continue;
      // A newline has no glyph, so it must never reach AdvanceOf or InkOf; line ranges stop before
      // it.
      chars.push_back(
          {c, c == '\n' ? nullptr : &font.GlyphOf(c), span.color, span.bold, span.link});
    }
  }

  auto pushLine = [&](std::size_t begin, std::size_t end) {
    lines.push_back({begin, end, InkWidth(chars, begin, end, pixel)});
  };
  auto advanceOf = [&](std::size_t begin, std::size_t end) {
    int x = 0;
    for (std::size_t k = begin; k < end; ++k) x += AdvanceOf(chars[k], pixel);
    return x;
  };
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::size_t lineStart = 0;
  std::size_t lastSpace = kNone;
  int x = 0;  // advance of the current line so far
  for (std::size_t i = 0; i < chars.size(); ++i) {
    const auto& ch = chars[i];
    if (ch.c == '\n') {
      pushLine(lineStart, i);
      lineStart = i + 1;
      lastSpace = kNone;
      x = 0;
      continue;
    }
    if (ch.c == ' ') {
      // A space never starts a wrap itself; it may hang past the edge, as only ink counts.
      lastSpace = i;
      x += AdvanceOf(ch, pixel);
      continue;
    }
    const int ink = InkOf(ch, pixel);
    // Tests ink rather than advance: at x 30, ink 5 fits a box of 35 even if the advance is 6.
    // Requiring i > lineStart leaves at least one character on each wrapped line, so a box
    // narrower than a glyph still makes progress.
    if (box.wrap && i > lineStart && x + ink > box.width) {
      if (lastSpace != kNone && lastSpace >= lineStart) {
        pushLine(lineStart, lastSpace);
        lineStart = lastSpace + 1;
        lastSpace = kNone;
        // The part of the word already passed moves to the new line, so its width is measured
        // again.
        x = advanceOf(lineStart, i);
      }
      // Checked again because the moved part may still be too wide together with this character.
      if (i > lineStart && x + ink > box.width) {  // a word longer than the box
        pushLine(lineStart, i);
        lineStart = i;
        x = 0;
      }
    }
    x += AdvanceOf(ch, pixel);
  }
  // Runs even with nothing left, so empty text counts as one line and a final '\n' adds an empty
  // one.
  pushLine(lineStart, chars.size());

  const int lineHeight = font.lineHeight * pixel;
  const int blockHeight = lineHeight * static_cast<int>(lines.size());
  // Relies on the enum listing three columns per row: MiddleRight is 5, giving column 2 and row 1.
  const int column = static_cast<int>(box.alignment) % 3;  // left, centre, right
  const int row = static_cast<int>(box.alignment) / 3;     // upper, middle, lower
  // Goes negative when a middle or lower block is taller than the box, so the text then starts
  // above it.
  int top = 0;
  if (row == 1)
    top = Round((box.height - static_cast<float>(blockHeight)) * 0.5f);
  else if (row == 2)
    top = Round(box.height - static_cast<float>(blockHeight));
  for (const auto& line : lines) {
    int left = 0;
    if (column == 1)
      left = Round((box.width - static_cast<float>(line.width)) * 0.5f);
    else if (column == 2)
      left = Round(box.width - static_cast<float>(line.width));
    int gx = left;
    const int gy = top + font.top * pixel;
    for (std::size_t k = line.begin; k < line.end; ++k) {
      const auto& ch = chars[k];
      if (!ch.glyph) continue;
      const int advance = AdvanceOf(ch, pixel);
      out.push_back({ch.glyph, gx, gy, ch.color, ch.bold, ch.link, advance});
      gx += advance;
    }
    top += lineHeight;
  }
  return static_cast<int>(lines.size());
}

}  // namespace engine
