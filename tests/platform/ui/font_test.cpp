/*
 * Checks that a pixel font's JSON becomes glyph metrics plus one page of pixels, and that UTF-8
 * text decodes into the code points used to look glyphs up. Fonts are fetched by name, and a
 * font's page is registered as a sprite called "font/" plus that name. The sprite and font
 * registries are shared state, so the test that clears them asks for the page again before
 * comparing. Parse errors are provoked with inline JSON and must name both the file and the fault.
 */
#include "platform/ui/font.h"

#include <gtest/gtest.h>

#include "platform/data/field_codec.h"
#include "platform/data/load_context.h"
#include "platform/render/sprite.h"
#include "ui_test_support.h"

namespace engine::uitest {
namespace {

class Font : public UiTest {};

TEST_F(Font, ShippedFontCoversPrintableAsciiAndItsSymbols) {
  const PixelFont& font = Fonts::Get("pixel");
  for (char32_t c = 32; c < 127; ++c) EXPECT_TRUE(font.Has(c)) << "missing '" << char(c) << "'";
  for (char32_t c : {U'♥', U'★', U'→', U'←', U'↑', U'↓', U'▶', U'•', U'×'})
    EXPECT_TRUE(font.Has(c)) << "missing U+" << std::hex << unsigned(c);
  EXPECT_EQ(font.lineHeight, 12);
  // Fixed-width digits keep counters from jittering as they change.
  for (char c = '0'; c <= '9'; ++c) EXPECT_EQ(font.GlyphOf(c).advance, font.GlyphOf('0').advance);
  EXPECT_FALSE(font.GlyphOf(' ').ink);
  EXPECT_EQ(Sprites::Find("font/pixel"), &font.Page());
}

TEST_F(Font, PageHoldsEachGlyphAndItsOutlineApart) {
  const PixelFont& font = Fonts::Get("uitest_blocks");
  const Pixmap& page = font.PagePixels();
  // A pixel counts as ink when its top byte is non-zero; the lower 24 bits are ignored.
  auto ink = [&](int x, int y) { return (page.At(x, y) >> 24) != 0; };
  const Glyph& a = font.GlyphOf('a');  // "###", "#.#", "###", then an empty row
  // The loops index this table by cell row and glyph column, so cellHeight may not exceed 4 nor
  // the width of 'a' exceed 3.
  const char* rows[] = {"###", "#.#", "###", "..."};
  for (int y = 0; y < font.cellHeight; ++y)
    for (int x = 0; x < a.width; ++x)
      EXPECT_EQ(ink(a.x + x, a.y + y), rows[y][x] == '#') << x << "," << y;
  // The outline is the glyph grown by one pixel all round, diagonals included.
  EXPECT_TRUE(ink(a.outlineX, a.outlineY));
  // Outline pixel (x, y) lies over glyph pixel (x - 1, y - 1). The 3 x 3 ink thus grows to offsets
  // 0 to 4, and row 5 stays clear because the glyph's fourth row is empty.
  EXPECT_TRUE(ink(a.outlineX + 4, a.outlineY + 4));
  EXPECT_FALSE(ink(a.outlineX, a.outlineY + 5));
  EXPECT_TRUE(ink(a.outlineX + 2, a.outlineY + 2));  // the hole is covered

  // Nothing else on the page: no glyph bleeds into another's area.
  int expected = 0;
  // The list has to name every glyph in the test font that has ink, or the page total below will
  // exceed the sum.
  for (char32_t c : {U'a', U'i', U'W', U'?', U'♥'}) {
    const Glyph& g = font.GlyphOf(c);
    for (int y = 0; y < font.cellHeight; ++y)
      for (int x = 0; x < g.width; ++x) expected += ink(g.x + x, g.y + y);
    for (int y = 0; y < font.cellHeight + 2; ++y)
      for (int x = 0; x < g.width + 2; ++x) expected += ink(g.outlineX + x, g.outlineY + y);
  }
  // Stray ink makes the total larger than the sum, while overlapping areas count a pixel twice and
  // make it smaller, so equality rules out either one alone.
  int total = 0;
  for (std::uint32_t p : page.pixels) total += (p >> 24) != 0;
  EXPECT_EQ(total, expected);
}

TEST_F(Font, UnknownCharactersUseTheFallback) {
  const PixelFont& font = Fonts::Get("uitest_blocks");
  const Glyph& fallback = font.GlyphOf('?');
  // U+FFFD is what NextCodePoint yields for malformed bytes, so bad text ends up drawn with the
  // fallback glyph.
  for (char32_t c : {U'b', U'€', char32_t(0xFFFD)}) {
    const Glyph& g = font.GlyphOf(c);
    EXPECT_TRUE(g.x == fallback.x && g.y == fallback.y && g.width == fallback.width) << unsigned(c);
  }
  EXPECT_EQ(font.GlyphOf('W').advance, 7);
}

TEST_F(Font, PageSurvivesClearedSprites) {
  const PixelFont& font = Fonts::Get("uitest_blocks");
  // Kept only as an address: after Clear it is compared with null and not dereferenced.
  const Sprite* before = &font.Page();
  Sprites::Clear();
  const Sprite& after = font.Page();
  EXPECT_EQ(Sprites::Find("font/uitest_blocks"), &after);
  EXPECT_NE(before, nullptr);
  // A reloaded font with the same pixels shares the registered page.
  Fonts::Clear();
  EXPECT_EQ(&Fonts::Get("uitest_blocks").Page(), &after);
}

TEST_F(Font, BadDataNamesTheFileAndTheProblem) {
  // Each entry carries one fault. In the "top" case, 5 + 9 = 14 is more than the lineHeight of 12.
  struct Case {
    const char* json;
    const char* problem;
  } cases[] = {
      {R"({"glyphs": {"a": ["##", "#"]}})", "row 2 has 1 columns, row 1 has 2"},
      {R"({"glyphs": {"a": ["#x"]}})", "'x' is neither '#' nor '.'"},
      {R"({"cellHeight": 2, "lineHeight": 2, "glyphs": {"a": ["#", "#", "#"]}})", "has 3 rows"},
      {R"({"glyphs": {"ab": ["#"]}})", "single character"},
      {R"({"glyphs": {"a": ["#"]}, "colour": 1})", "unknown key \"colour\""},
      {R"({"glyphs": {"a": ["#"]}, "fallback": "?"})", "fallback \"?\" is not one of the glyphs"},
      {R"({"top": 5, "cellHeight": 9, "lineHeight": 12, "glyphs": {"a": ["#"]}})",
       "exceeds lineHeight"},
      {R"({"glyphs": {}})", "\"glyphs\""},
      {R"({"glyphs": {"a": {"rows": ["#"], "advance": -1}}})", "\"advance\""},
      {R"({"glyphs": {"a": {"rows": ["#"], "kern": 1}}})", "unknown key \"kern\""},
      {R"({"lineHeight": "big", "glyphs": {"a": ["#"]}})", "\"lineHeight\" must be a whole number"},
      {R"({"glyphs": {"a": [""]}})", "must not be empty"},
      {R"([1, 2])", "must be a JSON object"},
  };
  for (const Case& c : cases) {
    try {
      PixelFont::Parse(c.json, "fonts/bad.font.json", "bad");
      // Reached only if Parse accepts the bad input; the failure is non-fatal, so the remaining
      // cases still run.
      ADD_FAILURE() << "no error for " << c.json;
    } catch (const DataError& e) {
      std::string what = e.what();
      EXPECT_NE(what.find("fonts/bad.font.json"), std::string::npos) << what;
      EXPECT_NE(what.find(c.problem), std::string::npos) << what;
    }
  }
  EXPECT_THROW(Fonts::Get("no_such_font"), DataError);
}

TEST(Utf8, DecodesCharactersAndRejectsMalformedBytes) {
  struct Case {
    std::string bytes;
    std::vector<char32_t> chars;
  } cases[] = {
      {"Az", {U'A', U'z'}},
      {"\xC3\xA9", {U'é'}},
      {"\xE2\x99\xA5!", {U'♥', U'!'}},
      {"\xF0\x9F\x92\x80", {U'\U0001F480'}},
      {"\xE2\x99", {0xFFFD}},            // cut off at the end
      {"\xE2(a", {0xFFFD, U'(', U'a'}},  // a continuation byte is missing
      {"\xC0\xAF", {0xFFFD, 0xFFFD}},    // overlong form
      {"\xED\xA0\x80", {0xFFFD}},        // a surrogate
      {"\x80x", {0xFFFD, U'x'}},         // a stray continuation byte
  };
  for (const Case& c : cases) {
    std::vector<char32_t> got;
    // The loop has no increment of its own: NextCodePoint must move pos forward even on bad input,
    // or this never ends. For E2 28 61 it consumes just the E2, so '(' and 'a' still decode.
    for (std::size_t pos = 0; pos < c.bytes.size();) got.push_back(NextCodePoint(c.bytes, pos));
    EXPECT_EQ(got, c.chars) << "case " << (&c - cases);
  }
}

}  // namespace
}  // namespace engine::uitest
