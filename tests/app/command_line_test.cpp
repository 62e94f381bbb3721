/*
 * Checks the command line at two levels. The CommandLine tests call the parser and the
 * page-address converter directly and look at the options, arguments or error text that come back.
 * The Runtime tests start the game binary and judge it by exit code and error output: 0 for a run
 * that did its job, 2 for bad options, files or data, and 1 for other failures, such as output
 * that never got written. Tests that need files make a temporary folder and remove it at the end.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "test_support.h"

namespace {

using testing_support::RunGameBinary;
using testing_support::RunGameBinaryAfter;

TEST(CommandLine, ParsesEveryOption) {
  engine::RunOptions o;
  bool help = false;
  std::string error;
  // Everything goes through one call, so the options are also shown not to disturb each other. The
  // assertion comes first because the optional values below are dereferenced.
  ASSERT_TRUE(app::ParseCommandLine(
      {"--headless", "--scene",      "Game",      "--seed",         "7",       "--frames",
       "120",        "--input",      "in.txt",    "--data-dir",     "/tmp/d",  "--log-level",
       "warning",    "--screenshot", "a.png@30",  "--screenshot",   "b.png",   "--bot",
       "--summary",  "--size",       "1600x2600", "--record-input", "rec.txt", "--debug",
       "--timings"},
      &o, &help, &error))
      << error;
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.scene, "Game");
  EXPECT_EQ(*o.seed, 7u);
  EXPECT_EQ(*o.frames, 120);
  // No --fixed-dt was given: the 1/60 s comes from --headless.
  EXPECT_FLOAT_EQ(*o.fixedDt, 1.0f / 60.0f);  // headless runs are reproducible
  EXPECT_EQ(o.inputFile, "in.txt");
  EXPECT_EQ(o.logLevel, engine::LogLevel::Warning);
  ASSERT_EQ(o.screenshots.size(), 2u);
  EXPECT_EQ(o.screenshots[0].frame, 30);
  // The second picture named no frame, which is kept as -1.
  EXPECT_EQ(o.screenshots[1].frame, -1);
  EXPECT_TRUE(o.bot && o.summary && o.debug && o.timings);
  EXPECT_EQ(o.recordInputFile, "rec.txt");
  EXPECT_EQ(o.width, 1600);
  EXPECT_EQ(o.height, 2600);
  // Zero stands for no --runs on the command line.
  EXPECT_EQ(o.runs, 0);
  ASSERT_TRUE(app::ParseCommandLine({"--bot", "--runs", "3", "--replay-gif", "last.gif"}, &o, &help,
                                    &error))
      << error;
  EXPECT_EQ(o.runs, 3);
  EXPECT_EQ(o.replayGifFile, "last.gif");
}

TEST(CommandLine, TheBotsSkillIsAnOptionalWord) {
  // The word after --bot is taken as a skill only when it is not itself an option: in the second
  // case "--runs" follows and the skill stays Expert. The fifth case shows that the order of the
  // options does not matter.
  const std::vector<std::pair<std::vector<std::string>, engine::BotSkill>> cases = {
      {{"--bot"}, engine::BotSkill::Expert},
      {{"--bot", "--runs", "2"}, engine::BotSkill::Expert},
      {{"--bot", "expert"}, engine::BotSkill::Expert},
      {{"--bot", "novice", "--runs", "1"}, engine::BotSkill::Novice},
      {{"--runs", "1", "--bot", "novice"}, engine::BotSkill::Novice}};
  for (const auto& [args, skill] : cases) {
    engine::RunOptions o;
    bool help;
    std::string error;
    ASSERT_TRUE(app::ParseCommandLine(args, &o, &help, &error)) << error;
    EXPECT_TRUE(o.bot);
    // The number of arguments is printed as a hint to which case failed.
    EXPECT_EQ(o.botSkill, skill) << args.size();
  }
}

TEST(CommandLine, AHeadlessRunForPicturesEndsWithItsLastPicture) {
  engine::RunOptions o;
  bool help;
  std::string error;
  ASSERT_TRUE(app::ParseCommandLine({"--headless", "--screenshot", "a.png"}, &o, &help, &error));
  // A picture without a frame number needs a run of just 2 frames.
  EXPECT_EQ(*o.frames, 2);
  ASSERT_TRUE(app::ParseCommandLine(
      {"--headless", "--screenshot", "a.png@90", "--screenshot", "b.png"}, &o, &help, &error));
  // With several pictures the latest one decides: 90 for a.png outweighs b.png, which names no
  // frame.
  EXPECT_EQ(*o.frames, 90);
  // The same options object still holds 90 frames from the call above, so the empty value below
  // also shows that parsing clears what an earlier call left.
  ASSERT_TRUE(app::ParseCommandLine({"--screenshot", "a.png"}, &o, &help, &error));
  EXPECT_FALSE(o.frames);  // a window stays open until closed
}

// As the browser's URLSearchParams reads the address.
TEST(CommandLine, APageAddressBecomesArguments) {
  using Args = std::vector<std::string>;
  // Names become options and keep their order. "%44" decodes to D, "%2B" to a plus sign and a bare
  // plus to a space, while "%zz" and a final "%" are no valid escapes and stay as written. Empty
  // parts, as after "&&", vanish, an empty value adds no argument, and dashes already in front of
  // a name are not doubled.
  const std::vector<std::pair<std::string, Args>> cases = {
      {"", {}},
      {"?scene=Game&bot&seed=5", {"--scene", "Game", "--bot", "--seed", "5"}},
      {"?help", {"--help"}},
      {"?data-dir=", {"--data-dir"}},  // no value: refused by the parser as such
      {"?--frames=3&&", {"--frames", "3"}},
      {"?scene=Engine%44emo&log-level=off", {"--scene", "EngineDemo", "--log-level", "off"}},
      {"?x=a+b%2Bc&y=%zz&z=100%", {"--x", "a b+c", "--y", "%zz", "--z", "100%"}},
      {"?=value&-=", {"--", "value", "--"}},
  };
  for (const auto& [query, expected] : cases)
    EXPECT_EQ(app::ArgumentsFromQuery(query), expected) << query;
}

TEST(CommandLine, RejectsBadOptionsWithAMessage) {
  // Each case pairs arguments with a piece of the message they must cause, so a refusal for the
  // wrong reason fails too. The sizes lie on both sides of the allowed range: 32 is below 64, and
  // 9000 is above 8192.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--frames", "0"}, "--frames"},
      {{"--frames", "ten"}, "--frames"},
      {{"--seed"}, "--seed needs a value"},
      {{"--fixed-dt", "-1"}, "--fixed-dt"},
      // The engine takes no frame longer than 0.1 s: a longer one is refused, not cut.
      {{"--fixed-dt", "1"}, "--fixed-dt needs a frame time above 0 and at most 0.1 seconds"},
      {{"--scene", ""}, "--scene needs a scene name"},
      {{"--log-level", "loud"}, "--log-level"},
      {{"--wobble"}, "unknown option \"--wobble\""},
      {{"--screenshot", "a.png@x"}, "--screenshot"},
      {{"--size", "1600"}, "--size needs"},
      {{"--size", "1600x"}, "--size needs"},
      {{"--size", "32x32"}, "from 64 to 8192"},
      {{"--size", "-540x960"}, "--size needs"},
      {{"--size", "9000x16000"}, "--size needs"},
      {{"--bot", "--runs", "0"}, "--runs needs a whole number of at least 1"},
      {{"--runs", "2"}, "--runs counts the bot's runs: it needs --bot"},
      {{"--replay-gif"}, "--replay-gif needs a value"},
      {{"--bot", "pro"}, "--bot takes novice or expert, got \"pro\""}};
  for (const auto& [args, piece] : cases) {
    engine::RunOptions o;
    bool help;
    std::string error;
    // The piece serves as the label here, and the whole message is printed below when the piece is
    // not in it.
    EXPECT_FALSE(app::ParseCommandLine(args, &o, &help, &error)) << piece;
    EXPECT_NE(error.find(piece), std::string::npos) << error;
  }
}

TEST(Runtime, HeadlessRunPlaysScriptedInputAndLogsLines) {
  std::string dir = testing_support::MakeTempDir();
  // One event a line, led by its frame number. The click names an object that cannot be clicked,
  // to show that a failed click does not cut the run short.
  std::ofstream(dir + "/input.txt") << "10 press\n40 release\n50 click Director\n";
  std::string out, err;
  int code = RunGameBinary({"--headless", "--scene", "EngineDemo", "--frames", "120", "--input",
                            dir + "/input.txt", "--data-dir", dir},
                           &out, &err);
  EXPECT_EQ(code, 1) << err;  // the click found nothing: the run fails, yet plays to its end
  EXPECT_NE(err.find("[info] Pointer pressed at frame 10\n"), std::string::npos) << err;
  EXPECT_NE(err.find("[info] Pointer released at frame 40\n"), std::string::npos) << err;
  // The heartbeat comes from the scene itself and shows that frames went on being played.
  EXPECT_NE(err.find("[info] Heartbeat 3 at"), std::string::npos) << err;
  EXPECT_NE(
      err.find("[error] Scripted click at frame 50: no active clickable object at 'Director'"),
      std::string::npos)
      << err;
  std::filesystem::remove_all(dir);
}

TEST(Runtime, WhatCannotWorkIsRefusedAtStartWithCode2) {
  const std::string dir = testing_support::MakeTempDir();
  std::filesystem::create_directories(dir + "/data/scenes");
  // 1e39 is beyond the largest float, about 3.4e38, so the position cannot be held and the scene
  // counts as bad data.
  std::ofstream(dir + "/data/scenes/FarAway.scene.json")
      << R"({"objects": [{"name": "Lost", "position": [1e39, 0]}]})";
  std::ofstream(dir + "/plain.txt") << "not a folder";
  const std::string fifo = dir + "/pipe";
  // Asserted, because the pipe cases below mean nothing if the pipe was not made.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  // 304 characters in one name, where common file systems stop at 255 bytes.
  const std::string longName = dir + "/" + std::string(300, 'n') + ".png";
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      // Nothing but a regular file is ever replaced, and a pipe is never opened (it would
      // wait for a reader for ever).
      {{"--screenshot", "/dev/full"},
       "--screenshot /dev/full cannot be written: it is a device, not a file"},
      {{"--screenshot", fifo + "@2"}, "cannot be written: it is a pipe, not a file"},
      {{"--record-input", fifo}, "--record-input " + fifo + " cannot be written: it is a pipe"},
      {{"--replay-gif", "/dev/null"}, "--replay-gif /dev/null cannot be written: it is a device"},
      {{"--replay-gif", dir}, "--replay-gif " + dir + " cannot be written: it is a folder"},
      {{"--screenshot", longName}, "its name is longer than the file system allows"},
      {{"--record-input", longName}, "its name is longer than the file system allows"},
      {{"--screenshot", "/no/such/folder/x.png"},
       "--screenshot /no/such/folder/x.png cannot be written: the folder /no/such/folder does not "
       "exist"},
      {{"--screenshot", dir + "@2"}, "--screenshot " + dir + " cannot be written: it is a folder"},
      {{"--record-input", "/no/such/folder/in.txt"}, "--record-input /no/such/folder/in.txt"},
      {{"--assets", "/no/such/folder"}, "--assets /no/such/folder: there is no such folder"},
      {{"--data-dir", dir + "/plain.txt"}, "it is not a folder"},
      {{"--input", dir}, dir + ": is a folder, not a file"},
      {{"--input", "/dev/zero"}, "/dev/zero: is a device, not a file"},
      {{"--assets", dir + "/data", "--scene", "FarAway"}, "field 'position': the number"},
  };
  for (const auto& [extra, piece] : cases) {
    SCOPED_TRACE(piece);
    std::vector<std::string> args = {"--headless", "--scene", "EngineDemo", "--frames", "2"};
    // The case's arguments come after the common ones, so a second --scene, as in the FarAway
    // case, replaces EngineDemo.
    args.insert(args.end(), extra.begin(), extra.end());
    std::string out, err;
    // Two frames are enough, since the refusal has to come at the start. A failed expectation does
    // not leave the loop, so the folder below is still removed.
    EXPECT_EQ(RunGameBinary(args, &out, &err), 2) << err;
    EXPECT_NE(err.find(piece), std::string::npos) << err;
  }
  std::filesystem::remove_all(dir);
}

// A write that fails on the way (here a file size limit, as a full disk would) fails the run
// and says so; nothing half written is left at the path.
TEST(Runtime, AWriteThatFailsOnTheWayFailsTheRun) {
  const std::string dir = testing_support::MakeTempDir();
  std::string script;
  // Frames 2 to 398 in steps of 2 give 199 events: 2 is a release, 4 a press, 6 a release and so
  // on. As text that is about 2 KB, which is more than the file size limit set below.
  for (int frame = 2; frame < 400; frame += 2)
    script += std::to_string(frame) + (frame % 4 ? " release\n" : " press\n");
  std::ofstream(dir + "/input.txt") << script;
  struct Case {
    std::vector<std::string> args;
    std::string path, piece;
  };
  // Both paths can be opened and pass the checks at the start, so the failure comes only while the
  // data is being written.
  const std::vector<Case> cases = {
      {{"--frames", "2", "--size", "512x512", "--screenshot", dir + "/shot.png"},
       dir + "/shot.png",
       "[error] Screenshot " + dir + "/shot.png: cannot be written (File too large)"},
      {{"--frames", "400", "--input", dir + "/input.txt", "--record-input", dir + "/rec.txt"},
       dir + "/rec.txt",
       "[error] The recorded input was not written: " + dir + "/rec.txt: cannot be written"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.piece);
    std::vector<std::string> args = {"--headless",  "--scene",     "EngineDemo", "--data-dir",
                                     dir + "/data", "--log-level", "error"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    std::string out, err;
    // 1 KB files at most; the process shrugs off the signal and sees the write fail.
    EXPECT_EQ(RunGameBinaryAfter("ulimit -f 2; trap '' XFSZ; ", args, &out, &err), 1) << err;
    // Code 1 rather than 2: the options were fine and the run was played, but its output was lost.
    EXPECT_NE(err.find(c.piece), std::string::npos) << err;
    EXPECT_FALSE(std::filesystem::exists(c.path));
  }
  // The target path alone does not tell enough: a leftover under a different name in the same
  // folder would count as half written as well.
  for (const auto& e : std::filesystem::directory_iterator(dir))
    EXPECT_EQ(e.path().filename().string().find(".whirlboom-"), std::string::npos) << e.path();
  std::filesystem::remove_all(dir);
}

// Damaged data files besides scenes, read at the start or in the first frames, are bad data:
// the run stops with code 2 and names the file.
TEST(Runtime, ADamagedDataFileEndsTheRunWithCode2) {
  const std::string dir = testing_support::MakeTempDir();
  struct Case {
    const char* file;  // below the extra data folder
    std::vector<std::string> args;
  };
  // Each file is paired with a scene that gets it read within the ten frames given below; the
  // build list needs no particular scene.
  const std::vector<Case> cases = {
      {"physics/collision_layers.json", {"--scene", "Game"}},
      {"render/sorting_layers.json", {"--scene", "EngineDemo"}},
      {"fonts/pixel.font.json", {"--scene", "MainMenu"}},
      {"services/consent_dialog.json", {"--scene", "MainMenu"}},
      {"scenes/build_list.json", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string assets = dir + "/assets";
    // The folder is emptied for each case so that only one damaged file is in play, and an earlier
    // one cannot be the cause of the error.
    std::filesystem::remove_all(assets);
    std::filesystem::create_directories(std::filesystem::path(assets + "/" + c.file).parent_path());
    // The text breaks off after the key, so it is not valid JSON whatever the reader expects to
    // find in it.
    std::ofstream(assets + "/" + c.file) << "{\"damaged\": ";
    // Stored data goes as well, so that no case starts with what the one before it saved.
    std::filesystem::remove_all(dir + "/data");
    std::vector<std::string> args = {"--headless",  "--assets", assets, "--data-dir",
                                     dir + "/data", "--frames", "10"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    std::string out, err;
    EXPECT_EQ(RunGameBinary(args, &out, &err), 2) << err;
    // The message has to give the path in the extra folder, which also shows that this copy was
    // the one read.
    EXPECT_NE(err.find("[error] " + assets + "/" + c.file), std::string::npos) << err;
  }
  std::filesystem::remove_all(dir);
}

// Without a folder for the stored settings the game still plays, but says that nothing it
// wins will be kept.
TEST(Runtime, NoFolderForTheStoredSettingsIsSaid) {
  const std::string dir = testing_support::MakeTempDir();
  std::filesystem::create_directories(dir + "/home");
  // A plain file under this name keeps the folders below it from being created.
  std::ofstream(dir + "/home/.local") << "a file where the folder should be";
  // Two ways to have no place for settings: no home is known at all, or the home is known but the
  // path below it is blocked.
  const std::vector<std::string> environments = {
      "env -u HOME -u XDG_DATA_HOME ",
      "env -u XDG_DATA_HOME HOME='" + dir + "/home' ",
  };
  for (const std::string& env : environments) {
    SCOPED_TRACE(env);
    std::string out, err;
    // No --data-dir here, unlike in the other runs, because it would supply the folder whose
    // absence is tested. Code 0 is expected: the error is logged but does not fail the run.
    EXPECT_EQ(RunGameBinaryAfter(env, {"--headless", "--scene", "EngineDemo", "--frames", "2"},
                                 &out, &err),
              0)
        << err;
    EXPECT_NE(err.find("[error] There is no folder for the stored settings ("), std::string::npos)
        << err;
    EXPECT_NE(err.find("progress will not be saved; give one with --data-dir DIR"),
              std::string::npos)
        << err;
  }
  std::filesystem::remove_all(dir);
}

TEST(Runtime, ARunThatMissedWhatItWasAskedForExitsWithCode1) {
  const std::string dir = testing_support::MakeTempDir();
  const std::string fixtures = testing_support::FixturePath("");
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string piece;
  };
  // The second and third cases run the same scene with the same logged error and differ only in
  // --fail-on-error, which turns code 0 into 1. The last shows that the option leaves a run
  // without errors at 0.
  const std::vector<Case> cases = {
      {{"--scene", "EngineDemo", "--frames", "5", "--screenshot", dir + "/late.png@50"},
       1,
       "the run ended at frame 5, before frame 50"},
      // A logged error alone fails the run only when asked to.
      {{"--assets", fixtures, "--scene", "LoggedError", "--frames", "3"},
       0,
       "Starting health must be greater than zero"},
      {{"--assets", fixtures, "--scene", "LoggedError", "--frames", "3", "--fail-on-error"},
       1,
       "Failing the run: it logged 1 error line (--fail-on-error)"},
      {{"--scene", "EngineDemo", "--frames", "3", "--fail-on-error"}, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.piece);
    std::vector<std::string> args = {"--headless", "--data-dir", dir};
    args.insert(args.end(), c.args.begin(), c.args.end());
    std::string out, err;
    EXPECT_EQ(RunGameBinary(args, &out, &err), c.code) << err;
    // An empty piece is found in any text, so for the last case only the exit code counts.
    EXPECT_NE(err.find(c.piece), std::string::npos) << err;
  }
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
  // The options are well formed and only the scene is unknown, which ends with code 1 instead of
  // 2.
  EXPECT_EQ(RunGameBinary({"--headless", "--scene", "NoSuchScene", "--data-dir", dir}, &out, &err),
            1);
  std::filesystem::remove_all(dir);
}

}  // namespace
