/*
 * Checks that input scripts are parsed into events ordered by frame, and that clicks made while
 * running are recorded in the same format. The second test runs a world with a clicking service
 * and a recorder, finishes the recording, then loads the file back as a script.
 */
#include "platform/input/input_script.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/core/world.h"
#include "platform/ui/ui.h"
#include "test_support.h"

namespace {

TEST(InputScript, ParsesEventsAndRejectsBadLines) {
  std::vector<engine::ScriptEvent> ev;
  std::string error;
  // Covers comment lines, trailing comments, leading spaces, a blank line and a path containing a
  // space. The 5 press comes last in the text but must come out first.
  ASSERT_TRUE(
      engine::ParseInputScript("# a tap and a click\n10 press\n 12 release   # lift\n\n40 click "
                               "Canvas/Pause Button\n5 press",
                               "in.txt", &ev, &error))
      << error;
  ASSERT_EQ(ev.size(), 4u);
  EXPECT_EQ(ev[0].frame, 5);  // sorted by frame
  EXPECT_EQ(ev[3].kind, engine::ScriptEvent::Kind::Click);
  EXPECT_EQ(ev[3].path, "Canvas/Pause Button");
  // In order: a frame that is no number, an unknown action, a click without a path, frame 0, and a
  // word too many.
  for (const char* bad : {"x press", "10 jump", "10 click", "0 press", "10 press now"}) {
    EXPECT_FALSE(engine::ParseInputScript(bad, "in.txt", &ev, &error)) << bad;
    EXPECT_NE(error.find("in.txt:1:"), std::string::npos) << error;
  }
}

// Clicks a button once, in frame 3, from its poll: the way the bot clicks, before the recorder
// polls.
class ClickInFrameThree : public engine::Service {
 public:
  void PollInput() override {
    engine::World& world = *engine::World::Current();
    if (world.time().frameCount == 3) clicked = engine::ClickObject(world, "Canvas/Pause Button");
  }
  bool clicked = false;
};

TEST(InputScript, ClicksAreWrittenDownForAReplay) {
  testing_support::LogCapture log;
  const std::string dir = testing_support::MakeTempDir();
  {
    engine::World world;
    engine::Object* canvas = world.CreateObject("Canvas");
    canvas->AddComponent<engine::Canvas>();
    engine::Object* button = world.CreateObject("Pause Button", &canvas->transform);
    button->AddComponent<engine::UIRect>();
    int clicks = 0;
    button->AddComponent<engine::Button>()->clicked.Add([&] { ++clicks; });
    auto clicker = std::make_unique<ClickInFrameThree>();
    // Taken before the move below, because the world then owns the service and clicker is empty.
    // The pointer is good only while the world lives.
    ClickInFrameThree* bot = clicker.get();
    world.AddService(std::move(clicker));
    auto recorder = std::make_unique<engine::InputRecorder>(dir + "/rec.txt");
    engine::InputRecorder* rec = recorder.get();
    world.AddService(std::move(recorder));
    testing_support::RunFrames(world, 3);
    EXPECT_TRUE(bot->clicked);
    EXPECT_EQ(clicks, 1);
    button->SetActive(false);
    EXPECT_FALSE(engine::ClickObject(world, "Canvas/Pause Button")) << "hidden: not clickable";
    EXPECT_TRUE(
        log.Has("[error] Scripted click at frame 3: no active clickable object at "
                "'Canvas/Pause Button'"));
    std::string error;
    ASSERT_TRUE(rec->Finish(&error)) << error;  // the file is in place only now
  }
  std::vector<engine::ScriptEvent> ev;
  std::string error;
  ASSERT_TRUE(engine::LoadInputScript(dir + "/rec.txt", &ev, &error)) << error;
  // The click refused on the hidden button must not be in the file, so just the one from frame 3
  // remains.
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_EQ(ev[0].kind, engine::ScriptEvent::Kind::Click);
  EXPECT_EQ(ev[0].frame, 3);
  EXPECT_EQ(ev[0].path, "Canvas/Pause Button");
  std::filesystem::remove_all(dir);
}

}  // namespace
