/*
 * Checks seeded random draws and placeholder formatting. Seed and Range are static calls on shared
 * state, so both random tests seed before they draw.
 */
#include <gtest/gtest.h>

#include "platform/core/format.h"
#include "platform/core/random.h"

namespace {

TEST(Random, IntegerDrawsExcludeTheUpperEndFloatDrawsIncludeBoth) {
  engine::Random::Seed(1);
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
  // An empty integer range returns its bound, although the upper end is otherwise excluded.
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
  // Arguments are picked by index, doubled braces collapse to single ones, and {2}, for which
  // there is no third argument, stays in the text as written.
  EXPECT_EQ(engine::Format("{1}{0}{{}}{2}", 'a', "b"), "ba{}{2}");
}

}  // namespace
