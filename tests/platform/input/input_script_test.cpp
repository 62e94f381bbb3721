#include "platform/input/input_script.h"

#include <gtest/gtest.h>

namespace {

TEST(InputScript, ParsesEventsAndRejectsBadLines) {
  std::vector<engine::ScriptEvent> ev;
  std::string error;
  ASSERT_TRUE(
      engine::ParseInputScript("# a tap and a click\n10 press\n 12 release   # lift\n\n40 click "
                               "Canvas/Pause Button\n5 press",
                               "in.txt", &ev, &error))
      << error;
  ASSERT_EQ(ev.size(), 4u);
  EXPECT_EQ(ev[0].frame, 5);  // sorted by frame
  EXPECT_EQ(ev[3].kind, engine::ScriptEvent::Kind::Click);
  EXPECT_EQ(ev[3].path, "Canvas/Pause Button");
  for (const char* bad : {"x press", "10 jump", "10 click", "0 press", "10 press now"}) {
    EXPECT_FALSE(engine::ParseInputScript(bad, "in.txt", &ev, &error)) << bad;
    EXPECT_NE(error.find("in.txt:1:"), std::string::npos) << error;
  }
}

}  // namespace
