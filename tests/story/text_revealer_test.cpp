#include "story/text_revealer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/sound_manager.h"
#include "platform/audio/audio_system.h"
#include "platform/core/time.h"
#include "platform/data/assets.h"
#include "platform/ui/font.h"
#include "platform/ui/text_layout.h"
#include "platform/ui/ui.h"
#include "test_support.h"

namespace {

using engine::Color;
using engine::Time;
using testing_support::RunFrames;

constexpr Color kWhite{1, 1, 1, 1};

// The markup for one edge position, as the widget receives it.
std::string Build(std::string_view text, float k, int min, int max, int fade,
                  Color widget = kWhite) {
  std::string out;
  std::vector<engine::MarkupSpan> spans;
  AppendPartiallyRevealedString(out, text, k, min, max, fade, widget, spans);
  return out;
}

struct MarkupCase {
  const char* name;
  const char* text;
  float k;
  int min, max, fade;
  Color widget;
  const char* expected;
};

void PrintTo(const MarkupCase& c, std::ostream* os) {
  *os << c.name;
}

class PartiallyRevealedString : public ::testing::TestWithParam<MarkupCase> {};

TEST_P(PartiallyRevealedString, Builds) {
  const MarkupCase& c = GetParam();
  EXPECT_EQ(Build(c.text, c.k, c.min, c.max, c.fade, c.widget), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    TextRevealer, PartiallyRevealedString,
    ::testing::Values(
        // The three characters H, i, ! with a band of three, from the start to the end.
        MarkupCase{"AtTheStart", "Hi!", -3, 0, 2, 3, kWhite,
                   "<color=#FFFFFF01>H</color><color=#00000000>i!</color>"},
        MarkupCase{"WholeBandInside", "Hi!", -1, 0, 2, 3, kWhite,
                   "<color=#FFFFFFAB>H</color><color=#FFFFFF56>i</color>"
                   "<color=#FFFFFF01>!</color><color=#00000000></color>"},
        MarkupCase{"FirstCharacterShown", "Hi!", 0, 0, 2, 3, kWhite,
                   "H<color=#FFFFFFAB>i</color><color=#FFFFFF56>!</color>"
                   "<color=#00000000></color>"},
        // -127.5 rounds to the even -128.
        MarkupCase{"HalfwayRoundsToEven", "Hi!", 0.5f, 0, 2, 3, kWhite,
                   "Hi<color=#FFFFFF80>!</color><color=#00000000></color>"},
        MarkupCase{"Arrived", "Hi!", 2, 0, 2, 3, kWhite, "Hi!<color=#00000000></color>"},
        // 0.5 and 0.3 of 255 round to the even 128 and 76; channels above 1 are limited.
        MarkupCase{"WidgetColourRoundsHalvesToEven", "Hi!", 0, 0, 2, 3, Color{0.5f, 0.3f, 1.5f, 1},
                   "H<color=#804CFFAB>i</color><color=#804CFF56>!</color>"
                   "<color=#00000000></color>"},
        // The band stops at the paragraph's end; the next paragraph stays hidden.
        MarkupCase{"BandStopsAtTheParagraphEnd", "Ab\nCd", 1, 0, 2, 3, kWhite,
                   "Ab<color=#FFFFFFAB>\n</color><color=#00000000>Cd</color>"},
        // A second paragraph: the first stays shown while the band slides in.
        MarkupCase{"EarlierParagraphsStayShown", "Ab\nCd", 0, 3, 4, 3, kWhite,
                   "Ab\n<color=#FFFFFF01>C</color><color=#00000000>d</color>"},
        // Showing a paragraph at once: no band.
        MarkupCase{"NoBand", "Ab\nCd", 2, 0, 2, 0, kWhite, "Ab\n<color=#00000000>Cd</color>"},
        // A character of several bytes is one character.
        MarkupCase{"MultiByteCharacter", "a\xc3\xbc!", 0, 0, 2, 3, kWhite,
                   "a<color=#FFFFFFAB>\xc3\xbc</color><color=#FFFFFF56>!</color>"
                   "<color=#00000000></color>"},
        // Tags take no place: the band counts b, c and d, and fades b and c in red.
        MarkupCase{"MarkupInTheBand", "a<color=#FF0000>bc</color>d", 0, 0, 3, 3, kWhite,
                   "a<color=#FF0000AB>b</color><color=#FF000056>c</color>"
                   "<color=#FFFFFF01>d</color><color=#00000000></color>"},
        MarkupCase{"MarkupInTheHiddenRest", "a<color=#FF0000>bc</color>d", -3, 0, 3, 3, kWhite,
                   "<color=#FFFFFF01>a</color><color=#00000000>bc</color>"
                   "<color=#00000000>d</color>"},
        MarkupCase{"MarkupInTheShownPart", "a<color=#FF0000>bc</color>d", 3, 0, 3, 3, kWhite,
                   "a<color=#FF0000FF>bc</color>d<color=#00000000></color>"},
        // A tag cut by the edge is closed where the shown part ends; its own opacity scales
        // the band (0xAB at half opacity is 0x56).
        MarkupCase{"EdgeInsideATag", "a<color=#FF000080>bc</color>d", 1, 0, 3, 3, kWhite,
                   "a<color=#FF000080>b</color><color=#FF000056>c</color>"
                   "<color=#FFFFFF56>d</color><color=#00000000></color>"},
        // Text that is not a tag is text.
        MarkupCase{"NotATag", "<u>", 0, 0, 2, 3, kWhite,
                   "<<color=#FFFFFFAB>u</color><color=#FFFFFF56>></color>"
                   "<color=#00000000></color>"}),
    [](const auto& info) { return std::string(info.param.name); });

class TextRevealerTest : public ::testing::Test {
 protected:
  TextRevealerTest() {
    engine::Object* o = world.CreateObject("Line");
    widget = o->AddComponent<engine::Text>();
    auto r = std::make_unique<TextRevealer>();
    r->text = engine::Ref<engine::Text>(widget);
    revealer = static_cast<TextRevealer*>(o->AddComponent(std::move(r)));
    revealer->allRevealed.Add([this] {
      ++revealed;
      revealingWhenRaised = revealer->IsRevealing();
    });
    RunFrames(world, 1);
  }
  // Frames until the paragraph is done; returns how many ran.
  int RevealParagraph(int limit = 2000) {
    int frames = 0;
    while (revealer->IsRevealing() && frames < limit) {
      RunFrames(world, 1);
      ++frames;
    }
    return frames;
  }

  engine::World world;
  engine::Text* widget = nullptr;
  TextRevealer* revealer = nullptr;
  int revealed = 0;
  bool revealingWhenRaised = false;
};

TEST_F(TextRevealerTest, ParagraphEndsCountVisibleCharacters) {
  struct Case {
    const char* text;
    int from, expected;
  };
  const Case cases[] = {
      {"Hi!", 0, 2},
      {"Hi!", 2, 2},
      {"Hi!", 3, -1},
      {"", 0, -1},
      {"Ab\n", 0, 2},
      {"A\n\nB", 0, 1},
      {"A\n\nB", 2, 2},
      {"A\n\nB", 3, 3},
      {"\nAB", 0, 0},
      {"\nAB", 1, 2},
      {"Ab\nCd", 3, 4},
      {"Ab\nCd", -2, 2},
      {"a<color=#FF0000>b\nc</color>d", 0, 2},  // the line feed is the third character read
      {"a<color=#FF0000>b\nc</color>d", 3, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << '"' << c.text << "\" from " << c.from);
    revealer->RestartWithText(c.text);
    EXPECT_EQ(revealer->GetNextParagraphEnd(c.from), c.expected);
  }
}

// Each start reveals one paragraph; what the widget shows after each, and whether the whole
// text then counts as revealed.
TEST_F(TextRevealerTest, RevealsOneParagraphPerStart) {
  struct Case {
    const char* name;
    const char* text;
    std::vector<std::string> afterEach;
    std::vector<int> revealedAfterEach;
  };
  const Case cases[] = {
      {"OneParagraph", "Hi!", {"Hi!<color=#00000000></color>"}, {1}},
      {"EndsWithALineFeed", "Ab\n", {"Ab\n<color=#00000000></color>"}, {1}},
      // The blank line counts as revealed with A; the next start reveals B.
      {"BlankLineSkipped",
       "A\n\nB",
       {"A\n<color=#00000000>\nB</color>", "A\n\nB<color=#00000000></color>"},
       {0, 1}},
      {"StartsWithALineFeed",
       "\nAB",
       {"\n<color=#00000000>AB</color>", "\nAB<color=#00000000></color>"},
       {0, 1}},
      {"MarkupKeepsItsColour",
       "<color=#FF0000>Ab</color>\nC",
       {"<color=#FF0000FF>Ab</color>\n<color=#00000000>C</color>",
        "<color=#FF0000FF>Ab</color>\nC<color=#00000000></color>"},
       {0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    revealed = 0;
    revealer->RestartWithText(c.text);
    for (std::size_t i = 0; i < c.afterEach.size(); ++i) {
      if (i > 0) revealer->RevealNextParagraphInUpdate();
      ASSERT_TRUE(revealer->IsRevealing());
      RevealParagraph();
      EXPECT_FALSE(revealer->IsRevealing());
      EXPECT_EQ(widget->text, c.afterEach[i]);
      EXPECT_EQ(revealed, c.revealedAfterEach[i]);
    }
    EXPECT_TRUE(revealer->IsAllRevealed());
    revealer->RevealNextParagraphInUpdate();  // nothing left to start
    EXPECT_FALSE(revealer->IsRevealing());
  }
  EXPECT_TRUE(revealingWhenRaised);  // listeners see the reveal still running
}

TEST_F(TextRevealerTest, AnEmptyTextStartsNothingAndKeepsTheWidget) {
  revealer->RestartWithText("Hi");
  RevealParagraph();
  const std::string before = widget->text;
  revealed = 0;
  revealer->RestartWithText("");
  EXPECT_FALSE(revealer->IsRevealing());
  RunFrames(world, 5);
  EXPECT_EQ(widget->text, before);
  EXPECT_EQ(revealed, 0);
}

TEST_F(TextRevealerTest, ANewTextHidesTheOldOneAtOnceAndARestartStartsOver) {
  revealer->RestartWithText("The first line, long enough to be cut off midway.");
  RunFrames(world, 30);
  ASSERT_TRUE(revealer->IsRevealing());
  revealer->RestartWithText("Next");
  // Before any frame: the new text, all but a faint first letter hidden.
  EXPECT_EQ(widget->text, "<color=#FFFFFF01>N</color><color=#00000000>ext</color>");
  EXPECT_FLOAT_EQ(revealer->EdgePosition(), -3);
  EXPECT_TRUE(revealer->IsInvoking("PlayLetterSound"));
  RevealParagraph();
  EXPECT_EQ(widget->text, "Next<color=#00000000></color>");
  EXPECT_EQ(revealed, 1);
}

// The edge's trajectory: ramp up over smoothSeconds, cruise, slow down over the last
// stretch, all on unscaled time, so a paused game changes nothing.
TEST_F(TextRevealerTest, TheEdgeRampsAndSlowsOnUnscaledTimeEvenWhenTimeStands) {
  const std::string line(90, 'x');  // 90 characters: a long cruise between ramp and slow-down
  auto trajectory = [&](float timeScale) {
    Time::SetTimeScale(timeScale);
    revealer->RestartWithText(line);
    std::vector<std::pair<float, float>> edge;  // position, speed after each frame
    while (revealer->IsRevealing() && edge.size() < 1000) {
      RunFrames(world, 1);
      edge.emplace_back(revealer->EdgePosition(), revealer->EdgeSpeed());
    }
    return edge;
  };
  const auto running = trajectory(1);
  const auto paused = trajectory(0);
  EXPECT_EQ(Time::DeltaTime(), 0);  // game time really stood still
  ASSERT_EQ(running.size(), paused.size());
  for (std::size_t i = 0; i < running.size(); ++i) {
    ASSERT_EQ(running[i], paused[i]) << "frame " << i + 1;
  }
  const auto& e = paused;
  // Ramp: a third of the way through it the speed is a third of the cruise.
  EXPECT_NEAR(e[14].second, 10, 1e-3);  // after 15 frames = 0.25 s
  EXPECT_NEAR(e[29].second, 20, 1e-3);
  // Cruising just under full speed (the last ramp value), then slowing towards 3 a second.
  EXPECT_NEAR(e[90].second, 30, 0.7f);
  EXPECT_LT(e[90].second, 30);
  EXPECT_EQ(e[90].second, e[100].second);
  float lastSpeed = e.back().second;
  EXPECT_GT(lastSpeed, 3);
  EXPECT_LT(lastSpeed, 4);
  // The slow-down starts 22.5 characters (0.75 s at full speed) before the end.
  std::size_t slowFrom = 0;
  for (std::size_t i = 1; i < e.size(); ++i)
    if (e[i].second < e[i - 1].second) {
      slowFrom = i;
      break;
    }
  ASSERT_GT(slowFrom, 0u);
  EXPECT_NEAR(89 - e[slowFrom - 1].first, 22.5f, 0.6f);
  EXPECT_FLOAT_EQ(e[e.size() - 2].first, 89);  // lands exactly on the last character
  // Started 3 before the text: ramp about 0.75 s, cruise about 2.4 s, slow-down about 1.4 s.
  EXPECT_NEAR(static_cast<float>(e.size()) / 60, 4.6f, 0.25f);
  EXPECT_EQ(revealed, 2);
}

TEST_F(TextRevealerTest, TheLetterSoundTicksFromTheStartAndStopsFourCharactersBeforeTheEnd) {
  const std::string line = "Whoa, that was a long night.";  // 28 characters, ends at 27
  revealer->RestartWithText(line);
  EXPECT_TRUE(revealer->IsInvoking("PlayLetterSound"));
  bool stoppedInTime = false;
  while (revealer->IsRevealing()) {
    RunFrames(world, 1);
    const int edge = static_cast<int>(revealer->EdgePosition());
    if (edge < 27 - 4) {
      ASSERT_TRUE(revealer->IsInvoking("PlayLetterSound")) << "edge " << edge;
    } else if (!revealer->IsInvoking("PlayLetterSound")) {
      stoppedInTime = stoppedInTime || revealer->IsRevealing();
    }
  }
  EXPECT_TRUE(stoppedInTime);
  EXPECT_FALSE(revealer->IsInvoking("PlayLetterSound"));

  // Without sound nothing is scheduled.
  revealer->playSound = false;
  revealer->RestartWithText(line);
  EXPECT_FALSE(revealer->IsInvoking("PlayLetterSound"));
  RevealParagraph();
  EXPECT_EQ(revealed, 2);

  // A paragraph within four characters of the edge's start stops it in its first frame.
  revealer->playSound = true;
  revealer->RestartWithText("Oh!");
  EXPECT_TRUE(revealer->IsInvoking("PlayLetterSound"));
  RunFrames(world, 1);
  EXPECT_FALSE(revealer->IsInvoking("PlayLetterSound"));
}

TEST_F(TextRevealerTest, ShowingAtOnceStopsTheRevealAndTheSound) {
  revealer->RestartWithText("Ab\n<color=#FF0000>Cd</color>");
  RunFrames(world, 3);
  revealer->ShowNextParagraphWithoutAnimation();
  EXPECT_EQ(widget->text, "Ab\n<color=#00000000>Cd</color>");
  EXPECT_FALSE(revealer->IsRevealing());
  EXPECT_FALSE(revealer->IsInvoking("PlayLetterSound"));
  EXPECT_EQ(revealed, 0);
  revealer->ShowNextParagraphWithoutAnimation();
  EXPECT_EQ(widget->text, "Ab\n<color=#FF0000FF>Cd</color><color=#00000000></color>");
  EXPECT_EQ(revealed, 1);
  revealer->ShowNextParagraphWithoutAnimation();  // nothing left
  EXPECT_EQ(revealed, 1);

  revealer->RestartWithText("Ab\n<color=#FF0000>Cd</color>");
  RunFrames(world, 3);
  revealer->ShowEverythingWithoutAnimation();
  EXPECT_EQ(widget->text, "Ab\n<color=#FF0000>Cd</color>");  // the text as given
  EXPECT_TRUE(revealer->IsAllRevealed());
  EXPECT_FALSE(revealer->IsRevealing());
  EXPECT_FALSE(revealer->IsInvoking("PlayLetterSound"));
  EXPECT_EQ(revealed, 2);
}

TEST_F(TextRevealerTest, BadSpeedsStillFinishTheParagraph) {
  struct Case {
    float charsPerSecond, smoothSeconds;
  };
  for (Case c : {Case{0, 0.75f}, Case{-5, 0.75f}, Case{30, 0}, Case{30, 0.001f}}) {
    SCOPED_TRACE(testing::Message() << c.charsPerSecond << " a second, ramp " << c.smoothSeconds);
    revealer->charsPerSecond = c.charsPerSecond;
    revealer->smoothSeconds = c.smoothSeconds;
    revealed = 0;
    revealer->RestartWithText("Hello there.");
    EXPECT_LT(RevealParagraph(), 200);
    EXPECT_EQ(revealed, 1);
  }
}

// The letter sound is a delayed call on scaled time: it ticks every 0.15 s of game time and
// not at all while the game is paused, while the text still appears.
class TextRevealerSoundTest : public TextRevealerTest {
 protected:
  TextRevealerSoundTest() {
    engine::Assets::AddRoot(testing_support::FixturePath("story"));
    engine::Object* o = world.CreateObject("Sound");
    auto* source = o->AddComponent<engine::AudioSource>();
    auto m = std::make_unique<Whirlboom::Audio::SoundManager>();
    m->defaultAudioSource = engine::Ref<engine::AudioSource>(source);
    // A tick that lasts longer than the test, so that every tick played is still counted.
    Whirlboom::Audio::SoundEffect tick;
    tick.type = Whirlboom::Audio::SoundEffectType::LetterInDialog;
    tick.audioClipVariations.push_back(&engine::AudioClips::Get("fx_long_tick"));
    m->soundEffects.push_back(tick);
    o->AddComponent(std::move(m));
    revealer->soundType = Whirlboom::Audio::SoundEffectType::LetterInDialog;
    RunFrames(world, 1);
  }
  ~TextRevealerSoundTest() override { engine::Assets::ResetRoots(); }
  int Ticks() { return engine::AudioSystem::Of(&world)->mixer().ActiveVoices(); }
};

TEST_F(TextRevealerSoundTest, TicksOnGameTimeOnly) {
  const std::string line(60, 'x');
  Time::SetTimeScale(0);
  revealer->RestartWithText(line);
  RunFrames(world, 60);
  EXPECT_EQ(Ticks(), 1);  // the first tick has no delay; the next one waits for game time
  EXPECT_GT(revealer->EdgePosition(), 10);
  Time::SetTimeScale(1);
  RunFrames(world, 30);  // 0.5 s: ticks at 0.15, 0.3 and 0.45 s
  EXPECT_EQ(Ticks(), 4);
  Time::SetTimeScale(0.5f);
  RunFrames(world, 36);  // 0.3 s of game time: 0.6 and 0.75 s
  EXPECT_EQ(Ticks(), 6);
}

// What a reader sees never moves while a text is revealed: every character, hidden or not,
// sits where it sits in the finished text, and the ones behind the edge are fully opaque.
TEST(TextRevealerLayout, HiddenCharactersKeepTheirPlace) {
  struct Case {
    const char* name;
    const char* text;
    float width;
    engine::TextAlignment alignment;
  };
  const Case cases[] = {
      {"Markup", "Is that a... <color=#46802EFF>goblin</color>?! <color=#E04A36>Run!</color>", 200,
       engine::TextAlignment::UpperLeft},
      {"LongLineThatWraps",
       "I cannot walk due to my condition, but I can use my shotgun recoil to get it!", 300,
       engine::TextAlignment::UpperCenter},
      {"NarrowBox", "Oh, what the heck... the world is spinning!", 70,
       engine::TextAlignment::MiddleRight},
  };
  const engine::PixelFont& font = engine::Fonts::Get("pixel");
  std::vector<engine::MarkupSpan> spans;
  engine::TextLayoutScratch scratch;
  auto layout = [&](const std::string& markup, const Case& c) {
    engine::ParseMarkup(markup, kWhite, spans);
    std::vector<engine::PlacedGlyph> glyphs;
    engine::LayoutText(spans, font, engine::TextBox{c.width, 300, 2, c.alignment, true}, scratch,
                       glyphs);
    return glyphs;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto finished = layout(c.text, c);
    std::string plain;
    engine::StripMarkup(c.text, plain);
    const int last = static_cast<int>(plain.size()) - 1;
    int lines = 0;
    for (const auto& g : finished) lines = std::max(lines, g.y / 24 + 1);
    EXPECT_GT(lines, 1);  // every case wraps
    for (float k = -3; k <= static_cast<float>(last); k += 0.37f) {
      const auto now = layout(Build(c.text, k, 0, last, 3), c);
      ASSERT_EQ(now.size(), finished.size()) << "edge " << k;
      int fading = 0;
      for (std::size_t i = 0; i < now.size(); ++i) {
        ASSERT_EQ(now[i].x, finished[i].x) << "edge " << k << ", glyph " << i;
        ASSERT_EQ(now[i].y, finished[i].y) << "edge " << k << ", glyph " << i;
        // In reading order: opaque, then a short band fading out, then hidden.
        if (i > 0) {
          ASSERT_LE(now[i].color.a, now[i - 1].color.a) << "edge " << k;
        }
        if (now[i].color.a > 0 && now[i].color.a < 1) ++fading;
      }
      ASSERT_LE(fading, 3) << "edge " << k;
    }
    const auto done = layout(Build(c.text, static_cast<float>(last), 0, last, 3), c);
    for (std::size_t i = 0; i < done.size(); ++i)
      ASSERT_EQ(done[i].color, finished[i].color) << "glyph " << i;
  }
}

}  // namespace
