/*
 * Computes where each picture and text of the gallery goes, in whole picture pixels from the
 * top-left corner, without creating any objects. FitGalleryLayout tries pairs of sprite and text
 * scale; LayoutGallery lays out one pair by having LayoutSection arrange each section from (0, 0)
 * and then moving the pieces onto shelves. Within a section, blocks are measured first and drawn
 * by Builder second. The Measure functions and Builder must therefore agree on every gap, or
 * neighbours would overlap.
 */
#include "app/gallery/gallery_layout.h"

#include <algorithm>

#include "platform/render/sprite.h"

namespace app::gallery {
namespace {

// Limits of the search in FitGalleryLayout: 8 sprite scales times 4 text scales make at most 32
// candidate layouts.
constexpr int kMaxSpriteScale = 8;
constexpr int kMaxTextScale = 4;

// Spacing grows with both scales so that a large sheet does not look cramped.
struct Metrics {
  // The sprite and the text scale, in picture pixels per sprite pixel and per font pixel.
  int k = 1, t = 1;
  int line = 12;  // a text line at the label size
  int margin = 0, blockGap = 0, rowGap = 0, frameGap = 0, labelGap = 0, wordGap = 0;
  int sectionGap = 0, headingGap = 0;
};

// Scales below 1 are raised to 1. With sprite scale 3 and text scale 2, the margin is 12 + 6 = 18,
// the gap between blocks 10 + 6 = 16 and the gap between rows 4 + 3 = 7.
Metrics MetricsFor(GalleryScale s, const GalleryFont& font) {
  Metrics m;
  m.k = std::max(1, s.sprite);
  m.t = std::max(1, s.text);
  m.line = font.lineHeight * m.t;
  m.margin = 6 * m.t + 2 * m.k;
  m.blockGap = 5 * m.t + 2 * m.k;
  m.rowGap = 2 * m.t + m.k;
  m.frameGap = 2 * m.k;
  m.labelGap = m.k;
  m.wordGap = 4 * m.t;
  m.sectionGap = 5 * m.t + 2 * m.k;
  m.headingGap = 2 * m.t;
  return m;
}

int PictureWidth(const engine::Sprite* s, const Metrics& m) {
  return s->image.width * m.k;
}
int PictureHeight(const engine::Sprite* s, const Metrics& m) {
  return s->image.height * m.k;
}

struct StripSize {
  int captionWidth = 0;  // the caption and the gap after it
  int width = 0, height = 0;
};

// A strip is as high as its tallest frame or its caption line, whichever is larger.
StripSize MeasureStrip(const GalleryStrip& strip, const Metrics& m, const GalleryFont& font) {
  StripSize s;
  if (!strip.caption.empty()) {
    s.captionWidth = font.width(strip.caption) * m.t + m.wordGap;
    s.height = m.line;
  }
  int frames = 0;
  for (const engine::Sprite* f : strip.frames) {
    frames += PictureWidth(f, m);
    s.height = std::max(s.height, PictureHeight(f, m));
  }
  // Gaps lie only between frames: three frames 16 wide at scale 2 take 96 + 2 * 4 = 104. The test
  // also keeps the unsigned size() - 1 from wrapping round on an empty strip.
  if (!strip.frames.empty()) frames += m.frameGap * static_cast<int>(strip.frames.size() - 1);
  s.width = s.captionWidth + frames;
  return s;
}

// A block's size: `top` is the picture part that stands on the row's baseline (sprite
// blocks), `bottom` what hangs below it.
struct BlockSize {
  int width = 0, top = 0, bottom = 0;
};

// Must mirror Builder::Block. Blocks with the label below split their height around the baseline;
// the others have no top part and hang down from it entirely. With a line of 12 and a label gap of
// 2, a label, a strip 32 high and a note add up to 12 + 2 + 32 + 2 + 12 = 60.
BlockSize MeasureBlock(const GalleryBlock& b, const Metrics& m, const GalleryFont& font) {
  BlockSize s;
  const int label = font.width(b.label) * m.t;
  if (b.labelBelow) {
    for (const GalleryStrip& strip : b.strips) {
      StripSize ss = MeasureStrip(strip, m, font);
      s.width = std::max(s.width, ss.width);
      s.top = std::max(s.top, ss.height);
    }
    s.width = std::max(s.width, label);
    s.bottom = m.labelGap + m.line;
    return s;
  }
  s.width = label;
  if (!b.detail.empty()) s.width += m.wordGap + font.width(b.detail) * m.t;
  s.bottom = m.line;
  for (const GalleryStrip& strip : b.strips) {
    StripSize ss = MeasureStrip(strip, m, font);
    s.width = std::max(s.width, ss.width);
    s.bottom += m.labelGap + ss.height;
  }
  if (!b.note.empty()) {
    s.width = std::max(s.width, font.width(b.note) * m.t);
    s.bottom += m.labelGap + m.line;
  }
  return s;
}

// Writes pictures and texts into a layout and widens its bounds with each one. It keeps references
// to the metrics, the font and the layout, so all three must outlive it.
class Builder {
 public:
  Builder(const Metrics& m, const GalleryFont& font, GalleryLayout& out)
      : m_(m), font_(font), out_(out) {}

  void Text(const std::string& text, GalleryTextRole role, int x, int y, int pixel) {
    PlacedText t;
    t.text = text;
    t.role = role;
    t.x = x;
    t.y = y;
    t.pixel = pixel;
    t.width = font_.width(text) * pixel;
    t.height = font_.lineHeight * pixel;
    Extend(x + t.width, y + t.height);
    out_.texts.push_back(std::move(t));
  }

  void Picture(const engine::Sprite* s, int x, int y) {
    PlacedSprite p{s, x, y, PictureWidth(s, m_), PictureHeight(s, m_)};
    Extend(x + p.width, y + p.height);
    out_.sprites.push_back(p);
  }

  // Frames bottom-aligned in a strip whose top is at y.
  void Strip(const GalleryStrip& strip, int x, int y) {
    // The caption is centred on the strip's height, while frames stand on its lower edge: in a
    // strip 32 high, a frame 20 high starts 12 below the top.
    StripSize s = MeasureStrip(strip, m_, font_);
    if (!strip.caption.empty())
      Text(strip.caption, GalleryTextRole::Caption, x, y + (s.height - m_.line) / 2, m_.t);
    x += s.captionWidth;
    for (const engine::Sprite* f : strip.frames) {
      Picture(f, x, y + s.height - PictureHeight(f, m_));
      x += PictureWidth(f, m_) + m_.frameGap;
    }
  }

  // The baseline is the row's common line. Pictures with their label below stand on it, so sprites
  // of different heights line up at their feet; other blocks use it as their top edge.
  void Block(const GalleryBlock& b, const BlockSize& size, int x, int baseline) {
    if (b.labelBelow) {
      for (const GalleryStrip& strip : b.strips) {
        StripSize ss = MeasureStrip(strip, m_, font_);
        // Strip and label are each centred in the block's width, which is that of the wider of the
        // two.
        Strip(strip, x + (size.width - ss.width) / 2, baseline - ss.height);
      }
      const int label = font_.width(b.label) * m_.t;
      Text(b.label, GalleryTextRole::Label, x + (size.width - label) / 2, baseline + m_.labelGap,
           m_.t);
      return;
    }
    int y = baseline;
    Text(b.label, GalleryTextRole::Label, x, y, m_.t);
    if (!b.detail.empty())
      Text(b.detail, GalleryTextRole::Detail, x + font_.width(b.label) * m_.t + m_.wordGap, y,
           m_.t);
    y += m_.line;
    for (const GalleryStrip& strip : b.strips) {
      y += m_.labelGap;
      Strip(strip, x, y);
      y += MeasureStrip(strip, m_, font_).height;
    }
    if (!b.note.empty())
      Text(b.note, b.noteIsError ? GalleryTextRole::Error : GalleryTextRole::Note, x,
           y + m_.labelGap, m_.t);
  }

  // Bounds only grow, so the order of calls doesn't matter. Coordinates start at 0, which is why
  // the right and bottom edges are enough.
  void Extend(int right, int bottom) {
    out_.width = std::max(out_.width, right);
    out_.height = std::max(out_.height, bottom);
  }

 private:
  const Metrics& m_;
  const GalleryFont& font_;
  GalleryLayout& out_;
};

}  // namespace

namespace {

// One section laid out from (0, 0), its blocks wrapping at `wrap`.
GalleryLayout LayoutSection(const GallerySection& section, const Metrics& m,
                            const GalleryFont& font, int wrap) {
  GalleryLayout out;
  Builder build(m, font, out);
  int y = 0;
  // A font pixel of a heading: at text scale 2 a title gets 4 and an ordinary heading 3, so
  // headings stay larger than labels at each scale.
  const int hp = section.title ? 2 * m.t : m.t + 1;
  if (!section.heading.empty()) {
    build.Text(section.heading, section.title ? GalleryTextRole::Title : GalleryTextRole::Heading,
               0, 0, hp);
    // The detail sits on the heading's baseline.
    if (!section.detail.empty())
      build.Text(section.detail, GalleryTextRole::Detail,
                 font.width(section.heading) * hp + m.wordGap, font.baseline * (hp - m.t), m.t);
    y = font.lineHeight * hp + m.headingGap;
  }
  // Rows: blocks flow until the next would cross the wrapping width.
  std::size_t first = 0;
  while (first < section.blocks.size()) {
    // A row is measured completely before it is drawn, since the baseline depends on its tallest
    // top part.
    std::vector<BlockSize> sizes;
    int x = 0, top = 0, bottom = 0;
    std::size_t end = first;
    for (; end < section.blocks.size(); ++end) {
      BlockSize s = MeasureBlock(section.blocks[end], m, font);
      // The first block is taken however wide it is. Without that a block wider than the wrap
      // would leave the row empty and the outer loop would never advance.
      if (end > first && x + s.width > wrap) break;
      sizes.push_back(s);
      x += s.width + m.blockGap;
      top = std::max(top, s.top);
      bottom = std::max(bottom, s.bottom);
    }
    x = 0;
    for (std::size_t i = first; i < end; ++i) {
      build.Block(section.blocks[i], sizes[i - first], x, y + top);
      x += sizes[i - first].width + m.blockGap;
    }
    y += top + bottom + m.rowGap;
    first = end;
  }
  // Sets the height without the gap after the last row. The width has already been reported by the
  // pictures and texts.
  build.Extend(0, y - (section.blocks.empty() ? 0 : m.rowGap));
  return out;
}

// Moves a finished piece by (dx, dy) into the larger layout and widens the bounds to cover it.
void Append(GalleryLayout& to, GalleryLayout&& piece, int dx, int dy) {
  for (PlacedSprite& p : piece.sprites) {
    p.x += dx;
    p.y += dy;
    to.sprites.push_back(p);
  }
  for (PlacedText& t : piece.texts) {
    t.x += dx;
    t.y += dy;
    to.texts.push_back(std::move(t));
  }
  to.width = std::max(to.width, dx + piece.width);
  to.height = std::max(to.height, dy + piece.height);
}

}  // namespace

GalleryLayout LayoutGallery(const std::vector<GallerySection>& sections, GalleryScale scale,
                            int pictureWidth, int pictureHeight, const GalleryFont& font) {
  const Metrics m = MetricsFor(scale, font);
  GalleryLayout out;
  out.scale = {m.k, m.t};
  // The width between the two margins, kept at 1 or more for pictures narrower than their margins.
  const int wrap = std::max(1, pictureWidth - 2 * m.margin);
  // Sections go on shelves, side by side while they fit, so small sheets and controllers
  // share a line. A section also fills the hole under a narrower neighbour's wider one when it
  // fits there without making the shelf taller. A title always starts a new shelf.
  struct Column {
    int x, width, bottom;
  };
  std::vector<Column> columns;
  int shelfTop = m.margin, shelfBottom = m.margin;
  const int gap = m.sectionGap;
  for (const GallerySection& section : sections) {
    GalleryLayout piece = LayoutSection(section, m, font, wrap);
    const int width = piece.width, height = piece.height;
    // Of the columns with enough room below them, the one whose free space starts highest is used.
    // The room ends at shelfBottom, so filling a hole never moves the next shelf.
    Column* under = nullptr;
    if (!section.title)
      for (Column& c : columns)
        if (width <= c.width && c.bottom + gap + height <= shelfBottom &&
            (!under || c.bottom < under->bottom))
          under = &c;
    if (under) {
      Append(out, std::move(piece), under->x, under->bottom + gap);
      under->bottom += gap + height;
      continue;
    }
    // Columns are added from left to right, so the last one alone decides where the next would
    // start.
    const int x = columns.empty() ? m.margin : columns.back().x + columns.back().width + 2 * gap;
    if (!columns.empty() && (section.title || x + width > m.margin + wrap)) {
      shelfTop = shelfBottom + gap;
      columns.clear();
    }
    // Chosen again because the columns may just have been cleared, in which case the section
    // starts at the left margin of the new shelf.
    const Column c{columns.empty() ? m.margin : x, width, shelfTop + height};
    Append(out, std::move(piece), c.x, shelfTop);
    shelfBottom = std::max(shelfBottom, c.bottom);
    columns.push_back(c);
    // With the full width taken, the next x is margin + wrap + 2 * gap, which is past the limit
    // and forces a new shelf. The title also ends at shelfBottom, so no section fits below it.
    if (section.title) columns.back().width = wrap;  // nothing beside or under a title
  }
  // Positions already include the left and top margins; this adds the right and bottom ones.
  out.width += m.margin;
  out.height += m.margin;
  out.fits = out.width <= pictureWidth && out.height <= pictureHeight;
  return out;
}

GalleryLayout FitGalleryLayout(const std::vector<GallerySection>& sections, int pictureWidth,
                               int pictureHeight, const GalleryFont& font) {
  // Best first: names in proportion to the art (a font pixel of half a sprite pixel or more),
  // then larger art, then larger names.
  auto better = [](GalleryScale a, GalleryScale b) {
    // Sprite scale 4 with text 2 scores min(4, 4) = 4 and beats 6 with 1, which scores min(6, 2) =
    // 2. Scales 8 and 2 also score 4, and that tie goes to the larger art.
    const int balanceA = std::min(a.sprite, 2 * a.text), balanceB = std::min(b.sprite, 2 * b.text);
    if (balanceA != balanceB) return balanceA > balanceB;
    if (a.sprite != b.sprite) return a.sprite > b.sprite;
    return a.text > b.text;
  };
  GalleryLayout best;
  for (int k = 1; k <= kMaxSpriteScale; ++k)
    for (int t = 1; t <= kMaxTextScale; ++t) {
      // Once something fits, pairs that rank no better are skipped without laying them out. The
      // loop order is not the ranking, so the search can't stop at the first fit.
      if (best.fits && !better({k, t}, best.scale)) continue;
      GalleryLayout l = LayoutGallery(sections, {k, t}, pictureWidth, pictureHeight, font);
      if (l.fits) best = std::move(l);
    }
  if (best.fits) return best;
  // Nothing fitted, so this layout's fits is false and its width and height tell the caller what
  // the smallest scales need.
  return LayoutGallery(sections, {1, 1}, pictureWidth, pictureHeight, font);
}

}  // namespace app::gallery
