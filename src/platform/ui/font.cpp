/*
 * Turns font files, in which glyphs are drawn as rows of '#' and '.', into fonts whose glyphs and
 * outlines share one page image. FontFileReader checks the JSON, reads each glyph into a grid,
 * sorts the grids by character and has BuildPage lay them out, which also fixes each glyph's place
 * on the page. Lookups then go by character: a direct table below 128, a binary search above, and
 * the fallback glyph for the rest. Page registers the image as a sprite when first asked and again
 * if the registry has lost it. Fonts::Get does this at load and shares the result through one
 * cache.
 */
#include "platform/ui/font.h"

#include <algorithm>
#include <map>

#include "platform/data/assets.h"
#include "platform/data/field_codec.h"
#include "platform/data/file_cache.h"

namespace engine {
namespace {

constexpr std::uint32_t kInk = PackRGBA(255, 255, 255, 255);
constexpr int kPageWidth = 256;

// A glyph between parsing and page building. ReadGlyph leaves rows non-empty, equally long and at
// most cellHeight in number; the page position inside glyph is set only by BuildPage. The key is
// kept for error messages.
struct GlyphGrid {
  char32_t c = 0;
  std::string key;
  std::vector<std::string> rows;
  Glyph glyph;
};

int ReadInt(const Json& j, const char* key, int fallback, int min, const std::string& file) {
  if (!j.contains(key)) return fallback;
  const Json& v = j[key];
  if (!v.is_number_integer() || v.get<int>() < min)
    throw DataError(Format("{0}: \"{1}\" must be a whole number of {2} or more", file, key, min));
  return v.get<int>();
}

// Exactly one character, or 0.
char32_t SingleCodePoint(std::string_view key) {
  std::size_t pos = 0;
  char32_t c = NextCodePoint(key, pos);
  // Leftover bytes mean a second character. U+FFFD is what the decoder returns for bad bytes, so a
  // glyph for U+FFFD itself cannot be defined either.
  if (pos != key.size() || c == 0xFFFD) return 0;
  return c;
}

// A glyph is either a bare list of rows or an object with "rows" and an optional "advance"; both
// forms end up in the rows pointer, so the checks below serve both.
GlyphGrid ReadGlyph(const std::string& key, const Json& value, int cellHeight, int spacing,
                    const std::string& file) {
  std::string where = file + ": glyph \"" + key + "\"";
  GlyphGrid g;
  g.key = key;
  g.c = SingleCodePoint(key);
  if (g.c == 0) throw DataError(where + ": a glyph's key must be a single character");
  const Json* rows = &value;
  std::optional<int> advance;
  if (value.is_object()) {
    for (auto it = value.begin(); it != value.end(); ++it)
      if (it.key() != "rows" && it.key() != "advance")
        throw DataError(where + ": unknown key \"" + it.key() + "\"");
    if (!value.contains("rows")) throw DataError(where + ": needs \"rows\"");
    rows = &value["rows"];
    if (value.contains("advance")) {
      const Json& a = value["advance"];
      if (!a.is_number_integer() || a.get<int>() < 0)
        throw DataError(where + ": \"advance\" must be a whole number of 0 or more");
      advance = a.get<int>();
    }
  }
  if (!rows->is_array() || rows->empty())
    throw DataError(where + ": rows must be a non-empty list of texts");
  // Fewer rows than the cell are fine: the drawing starts at the top of the cell and InkAt reads
  // the missing rows as clear.
  if (static_cast<int>(rows->size()) > cellHeight)
    throw DataError(
        Format("{0}: has {1} rows, the cells have {2}", where, rows->size(), cellHeight));
  for (std::size_t y = 0; y < rows->size(); ++y) {
    const Json& r = (*rows)[y];
    if (!r.is_string()) throw DataError(where + ": rows must be texts");
    std::string row = r.get<std::string>();
    if (row.empty()) throw DataError(where + ": rows must not be empty");
    if (!g.rows.empty() && row.size() != g.rows.front().size())
      throw DataError(Format("{0}: row {1} has {2} columns, row 1 has {3}", where, y + 1,
                             row.size(), g.rows.front().size()));
    for (std::size_t x = 0; x < row.size(); ++x) {
      // One '#' is enough to mark ink. A glyph without any, such as a space, keeps its width and
      // advance but gets no room on the page.
      if (row[x] == '#')
        g.glyph.ink = true;
      else if (row[x] != '.')
        throw DataError(Format("{0}: row {1} column {2}: '{3}' is neither '#' nor '.'", where,
                               y + 1, x + 1, row[x]));
    }
    g.rows.push_back(std::move(row));
  }
  g.glyph.width = static_cast<int>(g.rows.front().size());
  // The spacing goes only into the default: 5 columns with spacing 1 advance by 6, while an
  // explicit "advance" of 4 stays 4.
  g.glyph.advance = advance.value_or(g.glyph.width + spacing);
  return g;
}

// Out-of-range cells count as clear, which BuildPage relies on for glyphs shorter than the cell
// and for outline neighbours beyond the edges.
bool InkAt(const GlyphGrid& g, int x, int y) {
  if (x < 0 || y < 0 || y >= static_cast<int>(g.rows.size()) || x >= g.glyph.width) return false;
  return g.rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] == '#';
}

// Places every glyph and its outline on shelves of the page, one clear pixel around each.
Pixmap BuildPage(std::vector<GlyphGrid>& glyphs, int cellHeight) {
  // The outline is cellHeight + 2 rows high, and one clear row goes above and below it. With cells
  // of 9 a shelf is 13 rows: outline in rows 1 to 11, glyph in rows 2 to 10.
  int shelf = cellHeight + 4;
  int width = kPageWidth;
  // Widening the page to the largest block ensures that each block fits on an empty shelf, so the
  // wrap below needs no second check.
  for (const GlyphGrid& g : glyphs) width = std::max(width, 2 * g.glyph.width + 6);
  int x = 0, y = 0;
  for (GlyphGrid& g : glyphs) {
    if (!g.glyph.ink) continue;
    // Glyph and outline sit side by side. For width 5 the block is 16 columns: glyph in 1 to 5,
    // outline in 8 to 14, and 0, 6, 7 and 15 clear.
    int block = 2 * g.glyph.width + 6;
    if (x + block > width) {
      x = 0;
      y += shelf;
    }
    g.glyph.x = x + 1;
    g.glyph.y = y + 2;
    g.glyph.outlineX = x + g.glyph.width + 3;
    g.glyph.outlineY = y + 1;
    x += block;
  }
  Pixmap page(width, y + shelf);
  for (const GlyphGrid& g : glyphs) {
    if (!g.glyph.ink) continue;
    for (int gy = 0; gy < cellHeight; ++gy)
      for (int gx = 0; gx < g.glyph.width; ++gx)
        if (InkAt(g, gx, gy)) page.At(g.glyph.x + gx, g.glyph.y + gy) = kInk;
    for (int oy = 0; oy < cellHeight + 2; ++oy)
      for (int ox = 0; ox < g.glyph.width + 2; ++ox) {
        bool near = false;
        // The outline grid starts one cell left of and above the glyph, hence the - 1. A cell is
        // filled when it or one of its eight neighbours has ink, so the outline covers the glyph's
        // own shape too.
        for (int dy = -1; dy <= 1 && !near; ++dy)
          for (int dx = -1; dx <= 1 && !near; ++dx) near = InkAt(g, ox - 1 + dx, oy - 1 + dy);
        if (near) page.At(g.glyph.outlineX + ox, g.glyph.outlineY + oy) = kInk;
      }
  }
  return page;
}

}  // namespace

// Decodes one UTF-8 character and moves pos past the bytes used; pos must be below s.size() on
// entry. Malformed input gives U+FFFD and still uses at least one byte, so a loop over a text
// always ends.
char32_t NextCodePoint(std::string_view s, std::size_t& pos) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  unsigned char b0 = byte(pos++);
  if (b0 < 0x80) return b0;
  // Stray continuation bytes, 0xC0 and 0xC1 (only overlong forms) and 0xF5 upwards (beyond
  // Unicode) start no sequence.
  int extra = b0 >= 0xF0 && b0 < 0xF5   ? 3
              : b0 >= 0xE0 && b0 < 0xF0 ? 2
              : b0 >= 0xC2 && b0 < 0xE0 ? 1
                                        : 0;
  if (extra == 0) return 0xFFFD;
  // The mask keeps the lead byte's payload: 5, 4 or 3 bits for 1, 2 or 3 further bytes. C3 A9
  // gives 3, then 3 << 6 | 0x29 = 0xE9.
  char32_t c = b0 & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) {
    // A cut-off sequence gives up at the first byte that does not continue it.
    if (pos >= s.size() || (byte(pos) & 0xC0) != 0x80) return 0xFFFD;
    c = (c << 6) | (byte(pos++) & 0x3F);
  }
  // Refuses overlong forms, values above U+10FFFF and surrogates, so a character has just one
  // accepted spelling.
  if ((extra == 2 && c < 0x800) || (extra == 3 && (c < 0x10000 || c > 0x10FFFF)) ||
      (c >= 0xD800 && c <= 0xDFFF))
    return 0xFFFD;
  return c;
}

// PixelFont::Parse and Fonts::Get both build through here, so text passed in and files from disk
// meet the same checks.
class FontFileReader {
 public:
  // Builds a font from a font file's JSON; throws DataError naming the file and the glyph.
  static std::unique_ptr<PixelFont> Parse(const Json& j, const std::string& file, std::string name);
};

std::unique_ptr<PixelFont> FontFileReader::Parse(const Json& j, const std::string& file,
                                                 std::string name) {
  if (!j.is_object()) throw DataError(file + ": a font file must be a JSON object");
  for (auto it = j.begin(); it != j.end(); ++it) {
    static const char* const kKeys[] = {"lineHeight", "top",      "cellHeight",
                                        "spacing",    "fallback", "glyphs"};
    if (std::find(std::begin(kKeys), std::end(kKeys), it.key()) == std::end(kKeys))
      throw DataError(file + ": unknown key \"" + it.key() + "\"");
  }
  auto font = std::make_unique<PixelFont>();
  font->name = std::move(name);
  font->file = file;
  font->cellHeight = ReadInt(j, "cellHeight", 9, 1, file);
  font->top = ReadInt(j, "top", 0, 0, file);
  // The default needs top and cellHeight, so those are read first: top 2 and cellHeight 9 give 11,
  // and a stated lineHeight of 10 would be refused below.
  font->lineHeight = ReadInt(j, "lineHeight", font->top + font->cellHeight, 1, file);
  font->spacing = ReadInt(j, "spacing", 1, 0, file);
  if (font->top + font->cellHeight > font->lineHeight)
    throw DataError(Format("{0}: top ({1}) plus cellHeight ({2}) exceeds lineHeight ({3})", file,
                           font->top, font->cellHeight, font->lineHeight));
  if (!j.contains("glyphs") || !j["glyphs"].is_object() || j["glyphs"].empty())
    throw DataError(file + ": expected \"glyphs\": {character: rows}");

  std::vector<GlyphGrid> grids;
  for (auto it = j["glyphs"].begin(); it != j["glyphs"].end(); ++it)
    grids.push_back(ReadGlyph(it.key(), it.value(), font->cellHeight, font->spacing, file));
  // Sorting puts repeated characters side by side for the check below and leaves others_ in the
  // order its binary searches need.
  std::sort(grids.begin(), grids.end(),
            [](const GlyphGrid& a, const GlyphGrid& b) { return a.c < b.c; });
  for (std::size_t i = 1; i < grids.size(); ++i)
    if (grids[i].c == grids[i - 1].c)
      throw DataError(file + ": glyph \"" + grids[i].key + "\" is defined twice");
  // Must come before the glyphs are copied into the font, because it writes their page positions
  // into the grids.
  font->pixels_ = BuildPage(grids, font->cellHeight);

  for (const GlyphGrid& g : grids) {
    if (g.c < 128) {
      font->ascii_[g.c] = g.glyph;
      font->hasAscii_[g.c] = true;
    } else {
      font->others_.emplace_back(g.c, g.glyph);
    }
  }
  // A fallback named in the file must exist, but the default "?" may be absent; fallback_ then
  // keeps its initial value.
  std::string fallback = "?";
  if (j.contains("fallback")) {
    if (!j["fallback"].is_string()) throw DataError(file + ": \"fallback\" must be a character");
    fallback = j["fallback"].get<std::string>();
    char32_t c = SingleCodePoint(fallback);
    if (c == 0 || !font->Has(c))
      throw DataError(file + ": the fallback \"" + fallback + "\" is not one of the glyphs");
  }
  if (char32_t c = SingleCodePoint(fallback); c != 0 && font->Has(c))
    font->fallback_ = font->GlyphOf(c);
  return font;
}

bool PixelFont::Has(char32_t c) const {
  if (c < 128) return hasAscii_[c];
  auto it = std::lower_bound(others_.begin(), others_.end(), c,
                             [](const auto& e, char32_t v) { return e.first < v; });
  return it != others_.end() && it->first == c;
}

// Never fails: a character the font lacks gets the fallback glyph, so callers that must tell the
// difference ask Has.
const Glyph& PixelFont::GlyphOf(char32_t c) const {
  if (c < 128) return hasAscii_[c] ? ascii_[c] : fallback_;
  auto it = std::lower_bound(others_.begin(), others_.end(), c,
                             [](const auto& e, char32_t v) { return e.first < v; });
  return it != others_.end() && it->first == c ? it->second : fallback_;
}

const Sprite& PixelFont::Page() const {
  // page_ is only compared until the registry returns that same pointer under pageName_, so a
  // stale one is not read.
  if (page_ && Sprites::Find(pageName_) == page_) return *page_;
  // First use, or the sprites were cleared. A page drawn earlier from the same pixels (the
  // font was reloaded) is reused; a name taken by anything else moves this page aside.
  page_ = nullptr;
  std::string spriteName = "font/" + name;
  // Tries font/name, then font/name~2, font/name~3 and so on, until it meets a matching page or a
  // free name. A sprite that has a file is never taken for a page, even with equal pixels.
  for (int n = 2; const Sprite* taken = Sprites::Find(spriteName); ++n) {
    if (taken->file.empty() && taken->image.width == pixels_.width &&
        taken->image.pixels == pixels_.pixels) {
      page_ = taken;
      break;
    }
    spriteName = Format("font/{0}~{1}", name, n);
  }
  if (!page_) page_ = &Sprites::Register(spriteName, pixels_, 1);
  pageName_ = spriteName;
  return *page_;
}

namespace {

FileCache<PixelFont>& Loaded() {
  static FileCache<PixelFont> fonts;
  return fonts;
}

}  // namespace

// The caller owns this font; it bypasses the cache, and its page is registered only when Page is
// first called.
std::unique_ptr<PixelFont> PixelFont::Parse(std::string_view text, const std::string& file,
                                            std::string name) {
  return FontFileReader::Parse(ParseDataText(text, file), file, std::move(name));
}

const PixelFont& Fonts::Get(std::string_view name) {
  return *Loaded().GetOrMake(name, [name] {
    std::string path = FindDataFile("fonts", name, ".font.json");
    if (path.empty())
      throw DataError(Format("no font named {0} (assets/fonts/{0}.font.json)", name));
    auto font = FontFileReader::Parse(ReadDataFile(path), path, std::string(name));
    font->Page();  // registered now, so the renderer can place it with the other sprites
    return font;
  });
}

void Fonts::Clear() {
  Loaded().Clear();
}

}  // namespace engine
