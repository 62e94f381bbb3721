// Links and bold in UI texts: how they are drawn and how a tap on a link is told apart.
#include <gtest/gtest.h>

#include "ui_test_support.h"

namespace engine::uitest {
namespace {

// With the fixture font at 2 window pixels a font pixel (540 x 960, fontSize 12): 'a' is
// 6 wide and advances 8. The text's box has its top-left at (50, 45) on screen, so glyph cells
// start at y 47.
class UiTextLinks : public UiTest {
 protected:
  Text* MakeText(const std::string& content) {
    Object* canvas = MakeCanvas();
    Object* o = MakeBox(canvas, "Label", {100, 900}, {100, 30});
    Text* t = o->AddComponent<Text>();
    t->font = "uitest_blocks";
    t->fontSize = 12;
    t->text = content;
    t->linkClicked.Add([this](const std::string& url) { opened.push_back(url); });
    game = world.CreateObject("Game");
    return t;
  }
  void Tap(Vec2 down, Vec2 up) {
    const long long next = world.time().frameCount + 1;
    pointer->at[next] = [down] { Input::PointerDown(down); };
    pointer->at[next + 1] = [up] { Input::PointerUp(up); };
    gamePressed = false;
    for (int i = 0; i < 4; ++i) {
      Frame();
      gamePressed |= Input::PointerPressed() || Input::PointerReleased();
    }
  }

  std::vector<std::string> opened;
  Object* game = nullptr;
  bool gamePressed = false;
};

TEST_F(UiTextLinks, LinksAreUnderlinedInTheirColourAndBoldIsDrawnTwice) {
  Text* t = MakeText("<a href=\"https://e.example\">aa</a> <b>a</b>");
  t->linkColor = Color::FromRGBA(0xFF0000FFu);
  auto quads = Collect();
  std::vector<ScreenQuad> glyphs, lines;
  for (const ScreenQuad& q : quads) (q.sprite ? glyphs : lines).push_back(q);
  ASSERT_EQ(glyphs.size(), 4u);  // two link glyphs, the bold one twice
  EXPECT_EQ(glyphs[0].color.r, 1.0f);
  EXPECT_EQ(glyphs[0].color.g, 0.0f);
  EXPECT_TRUE(Near(glyphs[2].corners[0], {72, 47}));
  EXPECT_TRUE(Near(glyphs[3].corners[0], {74, 47}));
  // One pixel row under each link glyph, joined across the two and ending at the ink.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(Near(lines[0].corners[0], {50, 51}));
  EXPECT_TRUE(Near(lines[0].corners[2], {58, 53}));
  EXPECT_TRUE(Near(lines[1].corners[2], {64, 53}));
  EXPECT_EQ(lines[1].color.r, 1.0f);
}

TEST_F(UiTextLinks, ATapOnALinkRaisesItsAddressAndNeverReachesTheGame) {
  Text* t =
      MakeText("<a href=\"https://one.example\">aa</a> aa <a href=\"https://two.example\">a</a>");
  EXPECT_TRUE(t->HasLinks());
  EXPECT_EQ(t->LinkAddress(1), "https://two.example");
  EXPECT_EQ(t->LinkAddress(2), "");
  Tap({53, 50}, {60, 52});
  EXPECT_EQ(opened, std::vector<std::string>{"https://one.example"});
  EXPECT_FALSE(gamePressed);
  // The second link, 8 + 8 + 6 + 8 + 8 + 6 pixels in.
  Tap({95, 50}, {96, 50});
  EXPECT_EQ(opened.back(), "https://two.example");
}

TEST_F(UiTextLinks, OnlyAPressAndReleaseOnTheSameLinkCounts) {
  MakeText("<a href=\"https://one.example\">aa</a> aa <a href=\"https://two.example\">a</a>");
  Tap({53, 50}, {96, 50});  // dragged from one link to the other
  Tap({53, 50}, {200, 300});
  EXPECT_TRUE(opened.empty());
  EXPECT_FALSE(gamePressed);  // the press still belonged to the link
  Tap({75, 50}, {53, 50});    // began on plain text: the game's press
  EXPECT_TRUE(opened.empty());
  EXPECT_TRUE(gamePressed);
}

TEST_F(UiTextLinks, WithoutRichTextAddressesAreJustText) {
  Text* t = MakeText("<a href=\"https://one.example\">aa</a>");
  t->richText = false;
  EXPECT_FALSE(t->HasLinks());
  Tap({53, 50}, {53, 50});
  EXPECT_TRUE(opened.empty());
  EXPECT_TRUE(gamePressed);
}

}  // namespace
}  // namespace engine::uitest
