/*
 * Checks text from markup to screen quads at two levels. The table cases call ParseMarkup and
 * LayoutText directly and compare glyph cells in box coordinates, with no canvas involved. The
 * UiText cases put a Text on a canvas and read back the quads that Collect gets from the UI
 * system, which brings in pixel rounding, colours, effects, transforms and the reuse of laid-out
 * glyphs. Expected numbers follow from the metrics of the fixture font, so a change to that font
 * shifts them. Many cases collect, change the Text and collect again, so the order of those steps
 * matters.
 */
#include <cmath>

#include "platform/ui/text_layout.h"
#include "ui_test_support.h"

namespace engine::uitest {
namespace {

using A = TextAlignment;

// With the fixture font at 2 units per font pixel: 'a' is 6 wide and advances 8, a space
// advances 6, 'W' advances 14, a line is 12 high and glyph cells start 2 below its top.
struct LayoutCase {
  // Ends up in the test's name through the generator lambda below, so it must be unique and hold
  // only letters, digits or underscores.
  const char* name;
  const char* text;
  float width, height;
  A alignment;
  bool wrap;
  // Cells are x, y of the top-left, measured from the box's own top-left with y downwards. A line
  // break or a space dropped at a wrap has no entry, so the list can be shorter than the text.
  std::vector<std::pair<int, int>> positions;  // every character's cell, spaces included
};

// Derives from UiTest for its set-up, which adds the asset root holding the fixture font.
class TextLayoutCases : public UiTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(TextLayoutCases, PlacesGlyphs) {
  const LayoutCase& c = GetParam();
  const PixelFont& font = Fonts::Get("uitest_blocks");
  std::vector<MarkupSpan> spans;
  ParseMarkup(c.text, Color{}, spans);
  TextLayoutScratch scratch;
  std::vector<PlacedGlyph> out;
  // The 2 is the size of a font pixel in box units: the 'a', 3 font pixels wide, becomes 6.
  LayoutText(spans, font, TextBox{c.width, c.height, 2, c.alignment, c.wrap}, scratch, out);
  std::vector<std::pair<int, int>> got;
  for (const PlacedGlyph& g : out) got.emplace_back(g.x, g.y);
  // Comparing whole lists also catches a glyph too many or too few, not just a shifted one.
  EXPECT_EQ(got, c.positions);
}

// Alignment works on the ink, not the advance: an 'a' of 6 in a box of 20 is centred at (20 - 6) /
// 2 = 7 and right-aligned at 14. Vertically, a line of 12 in a box of 30 starts at 9 for middle
// and 18 for lower, and the cell 2 further down, at 11 and 20. Three lines take 36, so in a box of
// 24 they start at -6 and the first cell is at -4. Trailing spaces still get cells, which may lie
// past the box's right edge.
INSTANTIATE_TEST_SUITE_P(
    Text, TextLayoutCases,
    ::testing::Values(
        LayoutCase{"FitsOnOneLine",
                   "aa aa",
                   40,
                   30,
                   A::UpperLeft,
                   true,
                   {{0, 2}, {8, 2}, {16, 2}, {22, 2}, {30, 2}}},
        // The second word would end at 36: it moves down and the space between goes.
        LayoutCase{"WrapsAtTheSpace",
                   "aa aa",
                   30,
                   30,
                   A::UpperLeft,
                   true,
                   {{0, 2}, {8, 2}, {0, 14}, {8, 14}}},
        LayoutCase{"BreaksAWordLongerThanTheBox",
                   "aaaaa",
                   20,
                   30,
                   A::UpperLeft,
                   true,
                   {{0, 2}, {8, 2}, {0, 14}, {8, 14}, {0, 26}}},
        LayoutCase{
            "WideGlyphAfterOneThatFits", "aW", 10, 30, A::UpperLeft, true, {{0, 2}, {0, 14}}},
        LayoutCase{"NoWrapKeepsOneLine",
                   "aa aa",
                   30,
                   30,
                   A::UpperLeft,
                   false,
                   {{0, 2}, {8, 2}, {16, 2}, {22, 2}, {30, 2}}},
        LayoutCase{
            "LineBreaks", "a\na\n\na", 40, 30, A::UpperLeft, false, {{0, 2}, {0, 14}, {0, 38}}},
        LayoutCase{"OwnAdvanceAndUtf8",
                   "Wa\xE2\x99\xA5i",
                   60,
                   30,
                   A::UpperLeft,
                   true,
                   {{0, 2}, {14, 2}, {22, 2}, {34, 2}}},
        LayoutCase{"UpperCenter", "a", 20, 30, A::UpperCenter, true, {{7, 2}}},
        LayoutCase{"UpperRight", "a", 20, 30, A::UpperRight, true, {{14, 2}}},
        LayoutCase{"MiddleLeft", "a", 20, 30, A::MiddleLeft, true, {{0, 11}}},
        LayoutCase{"MiddleCenter", "a", 20, 30, A::MiddleCenter, true, {{7, 11}}},
        LayoutCase{"MiddleRight", "a", 20, 30, A::MiddleRight, true, {{14, 11}}},
        LayoutCase{"LowerLeft", "a", 20, 30, A::LowerLeft, true, {{0, 20}}},
        LayoutCase{"LowerCenter", "a", 20, 30, A::LowerCenter, true, {{7, 20}}},
        LayoutCase{"LowerRight", "a", 20, 30, A::LowerRight, true, {{14, 20}}},
        LayoutCase{"TrailingSpacesDoNotShiftRightAlignment",
                   "a  ",
                   20,
                   30,
                   A::UpperRight,
                   true,
                   {{14, 2}, {22, 2}, {28, 2}}},
        LayoutCase{"EachLineCentredOnItsOwn",
                   "aa a",
                   20,
                   30,
                   A::MiddleCenter,
                   true,
                   {{3, 5}, {11, 5}, {7, 17}}},
        // A bold glyph is drawn twice, a font pixel apart, and takes that pixel more room.
        LayoutCase{"BoldTakesOneFontPixelMore",
                   "<b>aa</b>a",
                   60,
                   30,
                   A::UpperLeft,
                   true,
                   {{0, 2}, {10, 2}, {20, 2}}},
        LayoutCase{"BoldInkDecidesTheWrap",
                   "a <b>aa</b>",
                   24,
                   30,
                   A::UpperLeft,
                   true,
                   {{0, 2}, {0, 14}, {10, 14}}},
        LayoutCase{"TallerThanTheBoxGrowsBothWays",
                   "a\na\na",
                   20,
                   24,
                   A::MiddleCenter,
                   false,
                   {{7, -4}, {7, 8}, {7, 20}}}),
    [](const auto& info) { return std::string(info.param.name); });

class UiText : public UiTest {
 protected:
  // A text box 100 x 30 whose top-left corner is at (50, 915) in reference units.
  Text* MakeText(const std::string& content, float fontSize = 12) {
    Object* canvas = MakeCanvas();
    // MakeBox takes the centre: 100 - 50 gives the left edge and 900 + 15 the top. Screen y runs
    // downwards, so at 540 x 960 that corner is pixel (50, 45).
    Object* o = MakeBox(canvas, "Label", {100, 900}, {100, 30});
    Text* t = o->AddComponent<Text>();
    t->font = "uitest_blocks";
    t->fontSize = fontSize;
    t->text = content;
    return t;
  }
  // Exact on purpose: a tolerance would let a corner slightly off the pixel grid pass.
  static bool Whole(float v) { return v == std::floor(v); }
};

TEST_F(UiText, GlyphQuadsSitOnWholePixelsOfTheFontPage) {
  Screen::SetSize(1080, 1920);  // scale 2: fontSize 12 over a 6-pixel line = 4 pixels a dot
  Text* text = MakeText("ai");
  auto quads = Collect();
  ASSERT_EQ(quads.size(), 2u);
  const PixelFont& font = Fonts::Get("uitest_blocks");
  const Sprite& page = font.Page();
  EXPECT_EQ(quads[0].sprite, &page);
  // The box's top-left is at (100, 90) pixels; cells start one font pixel (4) lower.
  EXPECT_TRUE(Near(quads[0].corners[0], {100, 94}));
  // The cell of 'a' is 3 x 4 font pixels, so 12 x 16 on screen at 4 pixels each.
  EXPECT_TRUE(Near(quads[0].corners[2], {112, 110}));
  // 'a' advances 4 font pixels, which puts the 'i' at 100 + 16; its single font pixel of width
  // ends at 120.
  EXPECT_TRUE(Near(quads[1].corners[0], {116, 94}));
  EXPECT_TRUE(Near(quads[1].corners[2], {120, 110}));
  const Glyph& a = font.GlyphOf('a');
  const float pw = float(page.image.width), ph = float(page.image.height);
  // Texture coordinates are the glyph's pixel rectangle on the page divided by the page size.
  EXPECT_TRUE(Near(quads[0].uvMin, {a.x / pw, a.y / ph}, 1e-6f));
  EXPECT_TRUE(Near(quads[0].uvMax, {(a.x + 3) / pw, (a.y + 4) / ph}, 1e-6f));
  EXPECT_EQ(quads[0].color, text->color);

  // At a screen scale of 0.75 the dot rounds to whole pixels and so does every corner.
  Screen::SetSize(405, 720);
  text->fontSize = 20;  // 2.5 pixels a dot before rounding
  text->text = "a ia\nWa";
  // The box's corner itself falls between pixels here, at 50 * 0.75 = 37.5 and 45 * 0.75 = 33.75,
  // so rounding the dot size alone would not be enough.
  for (const ScreenQuad& q : Collect())
    for (Vec2 p : q.corners) EXPECT_TRUE(Whole(p.x) && Whole(p.y)) << p.x << "," << p.y;
}

TEST_F(UiText, HiddenCharactersKeepTheirPlace) {
  Text* text = MakeText("aaa");
  auto all = Collect();
  // The last two digits of the tag are alpha: 00 hides the second character, 80 is 128 of 255.
  text->text = "a<color=#FFFFFF00>a</color><color=#FF000080>a</color>";
  auto revealed = Collect();
  ASSERT_EQ(all.size(), 3u);
  ASSERT_EQ(revealed.size(), 2u);  // the transparent one draws nothing
  EXPECT_EQ(revealed[0].corners[0], all[0].corners[0]);
  // The second quad belongs to the third character, so it has to match all[2]; the hidden one
  // still took up its advance.
  EXPECT_EQ(revealed[1].corners[0], all[2].corners[0]);
  EXPECT_FLOAT_EQ(revealed[1].color.a, 128 / 255.0f);
  // The component's own alpha reaches tagged characters too, although their tags give another
  // colour.
  text->color.a = 0;
  EXPECT_TRUE(Collect().empty());
}

TEST_F(UiText, OutlineAndShadowDrawBehindEveryGlyph) {
  Screen::SetSize(1080, 1920);
  Text* text = MakeText("a<color=#FFFFFF80>i</color>");
  text->effectColor = Color(0, 0, 0, 0.5f);
  // Taken before an effect is set, as the reference position for both effects below.
  auto plain = Collect();
  ASSERT_EQ(plain.size(), 2u);

  text->effect = TextEffect::Outline;
  auto outlined = Collect();
  ASSERT_EQ(outlined.size(), 4u);
  const Glyph& a = Fonts::Get("uitest_blocks").GlyphOf('a');
  // Both outlines first, each one font pixel (4) bigger all round, then the glyphs.
  EXPECT_TRUE(Near(outlined[0].corners[0], plain[0].corners[0] - Vec2{4, 4}));
  EXPECT_TRUE(Near(outlined[0].corners[2], plain[0].corners[2] + Vec2{4, 4}));
  EXPECT_TRUE(Near(outlined[1].corners[0], plain[1].corners[0] - Vec2{4, 4}));
  EXPECT_FLOAT_EQ(outlined[0].color.a, 0.5f);
  // The effect's alpha is multiplied by the glyph's: 0.5 * 128 / 255 is about 0.25.
  EXPECT_NEAR(outlined[1].color.a, 0.5f * 128 / 255.0f, 1e-6f);  // fades with its glyph
  const float pw = float(outlined[0].sprite->image.width);
  // The outline has its own picture on the font page; it is not the glyph stretched to a larger
  // quad.
  EXPECT_NEAR(outlined[0].uvMin.x, a.outlineX / pw, 1e-6f);
  // The glyphs follow after all the outlines and have not moved, so no outline covers a
  // neighbouring letter.
  EXPECT_EQ(outlined[2].corners[0], plain[0].corners[0]);
  EXPECT_EQ(outlined[3].corners[0], plain[1].corners[0]);

  text->effect = TextEffect::Shadow;
  auto shadowed = Collect();
  ASSERT_EQ(shadowed.size(), 4u);
  // The shadow is the glyph's own picture, moved one font pixel right and down; its size stays the
  // same.
  EXPECT_TRUE(Near(shadowed[0].corners[0], plain[0].corners[0] + Vec2{4, 4}));
  EXPECT_EQ(shadowed[0].uvMin, plain[0].uvMin);
}

TEST_F(UiText, ScaledTextGrowsAboutThePivot) {
  Text* text = MakeText("a");
  auto before = Collect();
  text->transform().SetLocalScale({2, 2, 1});
  auto after = Collect();
  ASSERT_EQ(after.size(), 1u);
  // Pivot at the box centre (100, 60 from the top): the glyph's corner moves twice as far off.
  Vec2 pivot{100, 60};
  // With numbers: the corner (50, 47) is (-50, -13) from the pivot, doubled to (-100, -26), so it
  // lands at (0, 34).
  EXPECT_TRUE(Near(after[0].corners[0], pivot + (before[0].corners[0] - pivot) * 2));
  EXPECT_TRUE(Near(after[0].corners[2], pivot + (before[0].corners[2] - pivot) * 2));
}

TEST_F(UiText, WithoutRichTextTagsAreCharacters) {
  Text* text = MakeText("<color=#FF0000>a</color>");
  EXPECT_EQ(Collect().size(), 1u);
  text->richText = false;
  text->wrap = false;
  // Every character of the tags is drawn (the fixture font shows the unknown ones as '?').
  EXPECT_EQ(Collect().size(), std::string("<color=#FF0000>a</color>").size());
}

TEST_F(UiText, AMissingFontIsOneErrorAndNoDrawing) {
  Text* text = MakeText("hello");
  text->font = "no_such_font";
  EXPECT_TRUE(Collect().empty());
  // The second collection must stay silent, or a missing font would log an error on every frame.
  EXPECT_TRUE(Collect().empty());
  ASSERT_EQ(logged.size(), 1u);
  // The message has to name both the object's path and the font, so that the faulty label can be
  // found.
  EXPECT_NE(logged[0].find("Canvas/Label"), std::string::npos) << logged[0];
  EXPECT_NE(logged[0].find("no_such_font"), std::string::npos) << logged[0];
}

}  // namespace
TEST_F(UiText, GlyphsAreLaidOutAgainOnlyWhenTheyWouldChange) {
  Text* text = MakeText("ai");
  Object& label = text->object();
  Collect();
  // The counter runs on for the life of the UI system, so the steps below compare differences, not
  // totals.
  const long long first = Ui().TextLayouts();
  // Every change to what the glyphs depend on lays them out again, once.
  struct Step {
    const char* what;
    // A plain function pointer, so the lambdas in the table cannot capture; they reach everything
    // through the Text.
    void (*change)(Text&);
    bool relaid;
  } steps[] = {
      {"nothing", [](Text&) {}, false},
      {"moved",
       [](Text& t) {
         t.transform().SetLocalPosition({30, -10, 0});
       },
       false},
      {"scaled",
       [](Text& t) {
         t.transform().SetLocalScale({1.5f, 1.5f, 1});
       },
       false},
      {"turned",
       [](Text& t) {
         t.transform().SetLocalEulerAngles({0, 0, 20});
       },
       false},
      {"new text", [](Text& t) { t.text = "aia"; }, true},
      {"the same text written again", [](Text& t) { t.text = "aia"; }, false},
      {"colour",
       [](Text& t) {
         t.color = {1, 0, 0, 1};
       },
       true},
      {"size", [](Text& t) { t.fontSize = 24; }, true},
      {"alignment", [](Text& t) { t.alignment = TextAlignment::MiddleCenter; }, true},
      {"box",
       [](Text& t) {
         t.GetComponent<UIRect>()->sizeDelta = {60, 30};
       },
       true},
  };
  long long before = first;
  // Changes pile up on one Text and are not undone between steps. The order matters: "the same
  // text written again" only tests something because the step before it wrote "aia".
  for (const Step& s : steps) {
    s.change(*text);
    auto quads = Collect();
    EXPECT_EQ(Ui().TextLayouts() - before, s.relaid ? 1 : 0) << s.what;
    // Move the baseline on, so that a layout is charged to the step that caused it.
    before = Ui().TextLayouts();
    // Holds because the texts used have no spaces, tags or hidden characters: one quad per
    // character.
    EXPECT_EQ(quads.size(), text->text.size()) << s.what;
  }
  // What is drawn follows the object even when the glyphs are reused.
  label.transform.SetLocalEulerAngles({0, 0, 0});
  // With the turn and scale undone, a local move shows up one to one on the 540 x 960 screen: x
  // from 30 to 40 is 10 pixels.
  label.transform.SetLocalScale({1, 1, 1});
  const Vec2 at = Collect()[0].corners[0];
  label.transform.SetLocalPosition({40, -10, 0});
  EXPECT_TRUE(Near(Collect()[0].corners[0], at + Vec2{10, 0}));
  // Neither the reset nor the move since the last step may have caused a layout.
  EXPECT_EQ(Ui().TextLayouts(), before);
}

}  // namespace engine::uitest
