/*
 * Checks how text with colour, bold and link tags is split into runs, and how the tags are
 * stripped to leave plain text. The parser fills a caller-owned vector, replacing what was there,
 * and its runs point into the input, so the input must outlive them. A tag that is malformed,
 * unknown or closes nothing is kept as ordinary text. Colour cases are table driven; opacity,
 * depth, buffer reuse, stripping and links have tests of their own.
 */
#include "platform/ui/markup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine {
namespace {

struct Expected {
  std::string text;
  unsigned rgba;  // colour of the run, 0xRRGGBBAA
};

struct MarkupCase {
  const char* name;
  std::string input;
  std::vector<Expected> runs;
};

// Fully opaque, so multiplying by it leaves a tag's opacity as written and the tables can list tag
// colours directly.
constexpr unsigned kBase = 0x336699FFu;  // the text's own colour in these cases

// Expects channels from 0 to 1. Adding 0.5 before truncating rounds to the nearest byte, so a
// channel stored as 128 / 255 prints as 80 even if the float product lands just under 128.
std::string Hex(Color c) {
  auto b = [](float v) { return static_cast<unsigned>(v * 255.0f + 0.5f); };
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02X%02X%02X%02X", b(c.r), b(c.g), b(c.b), b(c.a));
  return buf;
}

std::string Hex(unsigned rgba) {
  return Hex(Color::FromRGBA(rgba));
}

class MarkupCases : public ::testing::TestWithParam<MarkupCase> {};

TEST_P(MarkupCases, SplitsIntoColouredRuns) {
  const MarkupCase& c = GetParam();
  std::vector<MarkupSpan> spans;
  ParseMarkup(c.input, Color::FromRGBA(kBase), spans);
  // This has to be fatal, since the loop indexes both lists with one counter.
  ASSERT_EQ(spans.size(), c.runs.size()) << c.input;
  for (std::size_t i = 0; i < spans.size(); ++i) {
    EXPECT_EQ(std::string(spans[i].text), c.runs[i].text) << c.input << " run " << i;
    EXPECT_EQ(Hex(spans[i].color), Hex(c.runs[i].rgba)) << c.input << " run " << i;
  }
}

// Colours behave as a stack: in Nested, closing the green returns "d" to red, not to the base. In
// BrokenInsideValid the bad opener is never pushed, so the single closing tag ends the outer red
// and the bad tag's characters stay in the red run. The last argument turns each case name into
// part of the test name, so names must be unique and purely alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Markup, MarkupCases,
    ::testing::Values(
        MarkupCase{"Plain", "Hello", {{"Hello", kBase}}}, MarkupCase{"Empty", "", {}},
        MarkupCase{"SixDigits",
                   "Hi<color=#FF0000>red</color>!",
                   {{"Hi", kBase}, {"red", 0xFF0000FFu}, {"!", kBase}}},
        MarkupCase{"EightDigitsLowerCase", "<color=#00ff0080>g</color>", {{"g", 0x00FF0080u}}},
        MarkupCase{"Nested",
                   "a<color=#FF0000>b<color=#00FF00>c</color>d</color>e",
                   {{"a", kBase},
                    {"b", 0xFF0000FFu},
                    {"c", 0x00FF00FFu},
                    {"d", 0xFF0000FFu},
                    {"e", kBase}}},
        MarkupCase{"AdjacentTagsLeaveNoEmptyRuns",
                   "<color=#FF0000></color><color=#00FF00>x",
                   {{"x", 0x00FF00FFu}}},
        MarkupCase{
            "UnclosedColoursTheRest", "a<color=#FF0000>bc", {{"a", kBase}, {"bc", 0xFF0000FFu}}},
        // The revealer's strings: the hidden tail stays in the text, fully transparent.
        MarkupCase{"RevealerTail",
                   "Hi<color=#FFFFFF80>!</color><color=#00000000>rest</color>",
                   {{"Hi", kBase}, {"!", 0xFFFFFF80u}, {"rest", 0x00000000u}}},
        MarkupCase{"TooFewDigits", "<color=#12>x", {{"<color=#12>x", kBase}}},
        MarkupCase{"SevenDigits", "<color=#1234567>x", {{"<color=#1234567>x", kBase}}},
        MarkupCase{"NineDigits", "<color=#123456789>x", {{"<color=#123456789>x", kBase}}},
        MarkupCase{"NotHex", "<color=#GG0000>x", {{"<color=#GG0000>x", kBase}}},
        MarkupCase{"NoClosingBracket", "<color=#FF0000 x", {{"<color=#FF0000 x", kBase}}},
        MarkupCase{"UnknownTag", "a<u>c</u>", {{"a<u>c</u>", kBase}}},
        MarkupCase{"CloseWithNothingOpen", "a</color>b", {{"a</color>b", kBase}}},
        MarkupCase{"LoneBrackets", "1 < 2 > 0 <", {{"1 < 2 > 0 <", kBase}}},
        MarkupCase{"BrokenInsideValid",
                   "<color=#FF0000>a<color=#zz>b</color>",
                   {{"a<color=#zz>b", 0xFF0000FFu}}},
        MarkupCase{"CutOffAtEnd", "ab<color=#FF00", {{"ab<color=#FF00", kBase}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Markup, TagOpacityMultipliesTheTextsOpacity) {
  std::vector<MarkupSpan> spans;
  ParseMarkup("a<color=#FF000080>b</color>", Color(1, 1, 1, 0.5f), spans);
  ASSERT_EQ(spans.size(), 2u);
  EXPECT_FLOAT_EQ(spans[0].color.a, 0.5f);
  // The tag's 80 is 128 / 255 = 0.502, and the text's 0.5 halves it to about 0.251. Only alpha
  // combines this way; the tag's red, green and blue replace those of the text.
  EXPECT_NEAR(spans[1].color.a, 0.5f * 128 / 255.0f, 1e-5f);
  EXPECT_FLOAT_EQ(spans[1].color.r, 1.0f);
  EXPECT_FLOAT_EQ(spans[1].color.g, 0.0f);
}

TEST(Markup, NestingDeeperThanTheLimitIsPlainText) {
  std::string text;
  // Fills the nesting to exactly the limit, so the green tag is the first one too many. It becomes
  // visible text and takes the innermost accepted colour, red.
  for (int i = 0; i < kMaxMarkupDepth; ++i) text += "<color=#FF0000>";
  text += "<color=#00FF00>x";
  std::vector<MarkupSpan> spans;
  ParseMarkup(text, Color{}, spans);
  ASSERT_EQ(spans.size(), 1u);
  EXPECT_EQ(std::string(spans[0].text), "<color=#00FF00>x");
  EXPECT_EQ(Hex(spans[0].color), "FF0000FF");
}

TEST(Markup, ReusesTheOutputBuffer) {
  const std::string text = "Hi<color=#FFFFFF80>!</color><color=#00000000>rest</color>";
  std::vector<MarkupSpan> spans;
  ParseMarkup(text, Color{}, spans);
  // The first parse has sized the buffer. An unchanged address afterwards shows that later parses
  // of the same text did not reallocate.
  const MarkupSpan* first = spans.data();
  for (int i = 0; i < 3; ++i) ParseMarkup(text, Color{}, spans);
  EXPECT_EQ(spans.data(), first);
  EXPECT_EQ(spans.size(), 3u);
  // Runs point into the text rather than copying it.
  EXPECT_EQ(spans[0].text.data(), text.data());
}

// Only tags the parser accepts are removed. Text in a fully transparent colour stays, so "rest"
// survives, as do the closing tag with nothing open and the two-digit colour.
TEST(Markup, StripKeepsWhatAReaderSees) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"Hi<color=#FFFFFF80>!</color><color=#00000000>rest</color>", "Hi!rest"},
      {"a<u>c</color>", "a<u>c</color>"},
      {"<color=#FF0000>x<color=#12>y", "x<color=#12>y"},
  };
  // Starts with content to show that StripMarkup replaces its output and does not append to it.
  std::string out = "old";
  for (const Case& c : cases) {
    StripMarkup(c.in, out);
    EXPECT_EQ(out, c.out) << c.in;
  }
}

struct LookRun {
  std::string text;
  bool bold;
  // Number of the link within the text, counted from 0, or -1 outside any link.
  int link;
  std::string href;
};

// Bold nests by depth: after the inner closing tag "z" is still bold, and only the outer one ends
// it. Runs also split at each accepted tag, so x, y and z stay separate although they look the
// same. A rejected inner link tag does not count as open, so the one closing tag ends the outer
// link.
TEST(Markup, BoldAndLinksMarkTheirRuns) {
  struct Case {
    const char* input;
    std::vector<LookRun> runs;
  } cases[] = {
      {"a<b>b</b>c", {{"a", false, -1, ""}, {"b", true, -1, ""}, {"c", false, -1, ""}}},
      {"<b>x<b>y</b>z</b>w",
       {{"x", true, -1, ""}, {"y", true, -1, ""}, {"z", true, -1, ""}, {"w", false, -1, ""}}},
      {"a</b>b", {{"a</b>b", false, -1, ""}}},
      {"go <a href=\"https://e.example/x\">here</a>!",
       {{"go ", false, -1, ""}, {"here", false, 0, "https://e.example/x"}, {"!", false, -1, ""}}},
      {"<a href=\"u\">1</a> <a href=\"v\"><b>2</b></a>",
       {{"1", false, 0, "u"}, {" ", false, -1, ""}, {"2", true, 1, "v"}}},
      // A link cannot hold another; an address needs its quotes.
      {"<a href=\"u\">a<a href=\"v\">b</a>", {{"a<a href=\"v\">b", false, 0, "u"}}},
      {"<a href=u>x</a>", {{"<a href=u>x</a>", false, -1, ""}}},
      {"<a href=\"u>x", {{"<a href=\"u>x", false, -1, ""}}},
  };
  // Shared by all cases without being cleared, so a run left over from the previous parse would
  // break the size check.
  std::vector<MarkupSpan> spans;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    ParseMarkup(c.input, Color::FromRGBA(kBase), spans);
    ASSERT_EQ(spans.size(), c.runs.size());
    for (std::size_t i = 0; i < spans.size(); ++i) {
      EXPECT_EQ(std::string(spans[i].text), c.runs[i].text) << i;
      EXPECT_EQ(spans[i].bold, c.runs[i].bold) << i;
      EXPECT_EQ(spans[i].link, c.runs[i].link) << i;
      EXPECT_EQ(std::string(spans[i].href), c.runs[i].href) << i;
      EXPECT_EQ(Hex(spans[i].color), Hex(kBase)) << i;
    }
  }
  std::string out;
  // The link's address disappears with its tag; only the label between the tags is left.
  StripMarkup("<b>Bold</b> and <a href=\"https://e.example\">a link</a>", out);
  EXPECT_EQ(out, "Bold and a link");
}

}  // namespace
}  // namespace engine
