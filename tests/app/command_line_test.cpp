#include "app/command_line.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/runtime/input_script.h"
#include "test_support.h"

namespace {

using testing_support::RunGameBinary;

TEST(CommandLine, ParsesEveryOption) {
  engine::RunOptions o;
  bool help = false;
  std::string error;
  ASSERT_TRUE(app::ParseCommandLine(
      {"--headless", "--scene",      "Game",      "--seed",         "7",       "--frames",
       "120",        "--input",      "in.txt",    "--data-dir",     "/tmp/d",  "--log-level",
       "warning",    "--screenshot", "a.png@30",  "--screenshot",   "b.png",   "--bot",
       "--summary",  "--size",       "1600x2600", "--record-input", "rec.txt", "--timings"},
      &o, &help, &error))
      << error;
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.scene, "Game");
  EXPECT_EQ(*o.seed, 7u);
  EXPECT_EQ(*o.frames, 120);
  EXPECT_FLOAT_EQ(*o.fixedDt, 1.0f / 60.0f);  // headless runs are reproducible
  EXPECT_EQ(o.inputFile, "in.txt");
  EXPECT_EQ(o.logLevel, engine::LogLevel::Warning);
  ASSERT_EQ(o.screenshots.size(), 2u);
  EXPECT_EQ(o.screenshots[0].frame, 30);
  EXPECT_EQ(o.screenshots[1].frame, -1);
  EXPECT_TRUE(o.bot && o.summary && o.timings);
  EXPECT_EQ(o.recordInputFile, "rec.txt");
  EXPECT_EQ(o.width, 1600);
  EXPECT_EQ(o.height, 2600);
}

TEST(CommandLine, AHeadlessRunForPicturesEndsWithItsLastPicture) {
  engine::RunOptions o;
  bool help;
  std::string error;
  ASSERT_TRUE(app::ParseCommandLine({"--headless", "--screenshot", "a.png"}, &o, &help, &error));
  EXPECT_EQ(*o.frames, 2);
  ASSERT_TRUE(app::ParseCommandLine(
      {"--headless", "--screenshot", "a.png@90", "--screenshot", "b.png"}, &o, &help, &error));
  EXPECT_EQ(*o.frames, 90);
  ASSERT_TRUE(app::ParseCommandLine({"--screenshot", "a.png"}, &o, &help, &error));
  EXPECT_FALSE(o.frames);  // a window stays open until closed
}

TEST(CommandLine, RejectsBadOptionsWithAMessage) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--frames", "0"}, "--frames"},
      {{"--frames", "ten"}, "--frames"},
      {{"--seed"}, "--seed needs a value"},
      {{"--fixed-dt", "-1"}, "--fixed-dt"},
      {{"--log-level", "loud"}, "--log-level"},
      {{"--wobble"}, "unknown option \"--wobble\""},
      {{"--screenshot", "a.png@x"}, "--screenshot"},
      {{"--size", "1600"}, "--size needs"},
      {{"--size", "1600x"}, "--size needs"},
      {{"--size", "32x32"}, "from 64 to 8192"},
      {{"--size", "-540x960"}, "--size needs"},
      {{"--size", "9000x16000"}, "--size needs"}};
  for (const auto& [args, piece] : cases) {
    engine::RunOptions o;
    bool help;
    std::string error;
    EXPECT_FALSE(app::ParseCommandLine(args, &o, &help, &error)) << piece;
    EXPECT_NE(error.find(piece), std::string::npos) << error;
  }
}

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

TEST(Runtime, HeadlessRunPlaysScriptedInputAndLogsLines) {
  std::string dir = testing_support::MakeTempDir();
  std::ofstream(dir + "/input.txt") << "10 press\n40 release\n50 click Director\n";
  std::string out, err;
  int code = RunGameBinary({"--headless", "--scene", "EngineDemo", "--frames", "120", "--input",
                            dir + "/input.txt", "--data-dir", dir},
                           &out, &err);
  EXPECT_EQ(code, 0) << err;
  EXPECT_NE(err.find("[info] Pointer pressed at frame 10\n"), std::string::npos) << err;
  EXPECT_NE(err.find("[info] Pointer released at frame 40\n"), std::string::npos) << err;
  EXPECT_NE(err.find("[info] Heartbeat 3 at"), std::string::npos) << err;
  EXPECT_NE(
      err.find("[error] Scripted click at frame 50: no active clickable object at 'Director'"),
      std::string::npos)
      << err;
  std::filesystem::remove_all(dir);
}

TEST(Runtime, BadOptionsAndBadInputFilesExitWithCode2) {
  std::string out, err;
  EXPECT_EQ(RunGameBinary({"--frames"}, &out, &err), 2);
  EXPECT_NE(err.find("--frames needs a value"), std::string::npos) << err;
  std::string dir = testing_support::MakeTempDir();
  std::ofstream(dir + "/input.txt") << "10 press\n11 dance\n";
  EXPECT_EQ(RunGameBinary({"--headless", "--scene", "EngineDemo", "--input", dir + "/input.txt",
                           "--data-dir", dir},
                          &out, &err),
            2);
  EXPECT_NE(err.find("input.txt:2: unknown event \"dance\""), std::string::npos) << err;
  EXPECT_EQ(RunGameBinary({"--headless", "--scene", "NoSuchScene", "--data-dir", dir}, &out, &err),
            1);
  std::filesystem::remove_all(dir);
}

}  // namespace
