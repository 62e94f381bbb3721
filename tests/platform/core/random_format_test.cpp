/*
 * Checks the bounds and repeatability of Random, then the text Format builds and when the log
 * calls it. The random tests seed the shared generator first, so their draws are the same on each
 * run. The log test counts calls of AppendArg to tell a line that was formatted from one that was
 * dropped.
 */
#include <gtest/gtest.h>

#include "platform/core/format.h"
#include "platform/core/random.h"
#include "test_support.h"

namespace {

TEST(Random, IntegerDrawsExcludeTheUpperEndFloatDrawsIncludeBoth) {
  engine::Random::Seed(1);
  // Marks each value drawn, to show that the whole range 0 to 2 is reached and not just respected.
  bool seen[3] = {};
  for (int i = 0; i < 2000; ++i) {
    int v = engine::Random::Range(0, 3);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 3);
    seen[v] = true;
    float f = engine::Random::Range(-15.0f, 15.0f);
    ASSERT_GE(f, -15.0f);
    ASSERT_LE(f, 15.0f);
  }
  EXPECT_TRUE(seen[0] && seen[1] && seen[2]);
  // An empty integer range yields its lower bound, although the upper end is otherwise excluded.
  EXPECT_EQ(engine::Random::Range(5, 5), 5);
  EXPECT_FLOAT_EQ(engine::Random::Range(2.0f, 2.0f), 2.0f);
}

TEST(Random, ASeedMakesTheSequenceRepeat) {
  auto draw = [] {
    std::vector<int> v;
    for (int i = 0; i < 10; ++i) v.push_back(engine::Random::Range(0, 1000));
    return v;
  };
  engine::Random::Seed(7);
  auto a = draw();
  engine::Random::Seed(7);
  EXPECT_EQ(a, draw());
}

TEST(Format, PlaceholdersBooleansAndNumbers) {
  EXPECT_EQ(engine::Format("{0} enemies killed. Switching to new settings - {1}", 10, 1),
            "10 enemies killed. Switching to new settings - 1");
  EXPECT_EQ(engine::Format("Toggle ID: {0}; Value: {1}", "toggle_advertising", true),
            "Toggle ID: toggle_advertising; Value: True");
  EXPECT_EQ(engine::Format("chance {0}, rolled {1}", 0.05f, 1.0f), "chance 0.05, rolled 1");
  // Placeholders may come in any order, doubled braces give single ones, and {2} stays as text
  // because there is no third argument.
  EXPECT_EQ(engine::Format("{1}{0}{{}}{2}", 'a', "b"), "ba{}{2}");
}

// A value type of the game that writes itself into a line, found by argument lookup.
struct Countdown {
  int left;
};
int g_countdownsWritten = 0;
void AppendArg(std::string& out, const Countdown& c) {
  ++g_countdownsWritten;
  // Counts down with no comma after the last number: 3 gives "3, 2, 1", and zero or less writes
  // nothing.
  for (int i = c.left; i > 0; --i) out += std::to_string(i) + (i > 1 ? ", " : "");
}

TEST(Format, LogLinesWithArgumentsAreFormattedOnlyWhenTheyAreWritten) {
  testing_support::LogCapture log;
  engine::Log::Info("Kill streak {0}x!", 3);
  engine::Log::Warning("{0} left: {1}", "Shells", Countdown{3});
  engine::Log::Info("{0} is kept as it stands");  // no arguments: no formatting at all
  EXPECT_EQ(log.Lines(),
            (std::vector<std::string>{"[info] Kill streak 3x!", "[warning] Shells left: 3, 2, 1",
                                      "[info] {0} is kept as it stands"}));
  EXPECT_EQ(g_countdownsWritten, 1);
  engine::Log::SetMinLevel(engine::LogLevel::Error);
  // Below the minimum level the argument is never turned into text, so both the line count and
  // g_countdownsWritten stay put.
  engine::Log::Info("{0}", Countdown{2});
  EXPECT_EQ(log.Lines().size(), 3u);
  EXPECT_EQ(g_countdownsWritten, 1);
}

}  // namespace
