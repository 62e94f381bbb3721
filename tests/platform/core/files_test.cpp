/*
 * Checks that FileReplacer either puts complete new text at a path or leaves what was there. A
 * table changes the path between Open and Commit or makes writing fail, and a second test drops
 * the object without committing.
 */
#include "platform/core/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "test_support.h"

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream b;
  b << in.rdbuf();
  return b.str();
}

// What is at the path when the write ends, and how the write goes: the result is the new file
// or the old state untouched, and no temporary file stays either way.
TEST(FileReplacer, ReplacesOnlyARegularFileOrNothingAndReportsEveryFailure) {
  const std::string dir = testing_support::MakeTempDir();
  const std::string path = dir + "/out.txt";
  struct Case {
    const char* name;
    std::function<void()> before;  // after the temporary file was made
    engine::WriteFunction write;
    const char* error;  // empty: written
  };
  // The write functions follow the POSIX convention: -1 with errno set is an error, and 0 means
  // that no bytes were taken, which must end in a failure too.
  const Case cases[] = {
      {"nothing there", [&] { fs::remove_all(path); }, nullptr, ""},
      {"an old file", [&] { std::ofstream(path) << "old"; }, nullptr, ""},
      {"a full disk", [&] { std::ofstream(path) << "old"; },
       [](int, const void*, std::size_t) -> long { return errno = ENOSPC, -1; }, "No space left"},
      {"the system stops writing", [&] { std::ofstream(path) << "old"; },
       [](int, const void*, std::size_t) -> long { return 0; }, "the system wrote nothing"},
      {"a pipe appeared",
       [&] {
         fs::remove_all(path);
         ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
       },
       nullptr, "it is a pipe, not a file"},
      {"a folder appeared",
       [&] {
         fs::remove_all(path);
         fs::create_directory(path);
       },
       nullptr, "it is a folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears away what the case before left, be it a file, a pipe or a folder.
    fs::remove_all(path);
    engine::FileReplacer file(path, c.write);
    std::string error;
    ASSERT_TRUE(file.Open(&error)) << error;
    // The path changes only after Open has succeeded, so the pipe and the folder have to be
    // noticed later than that.
    c.before();
    const fs::file_status was = fs::status(path);
    // Only a regular file is read, since opening a pipe that has no writer would block the test.
    const std::string old = fs::is_regular_file(was) ? ReadAll(path) : "";
    file.Write("new ");
    file.Write("text");
    const bool ok = file.Commit(&error);
    EXPECT_EQ(ok, *c.error == 0) << error;
    if (ok) {
      EXPECT_EQ(ReadAll(path), "new text");
    } else {
      EXPECT_NE(error.find(path + ": cannot be written (" + c.error), std::string::npos) << error;
      EXPECT_EQ(fs::status(path).type(), was.type());
      if (fs::is_regular_file(was)) EXPECT_EQ(ReadAll(path), old);
    }
    for (const auto& e : fs::directory_iterator(dir))
      EXPECT_EQ(e.path().filename().string().find(".whirlboom-"), std::string::npos) << e.path();
  }
  fs::remove_all(dir);
}

TEST(FileReplacer, AFileLeftUncommittedLeavesNothingBehind) {
  const std::string dir = testing_support::MakeTempDir();
  {
    // The inner scope ends the object's life before the folder is checked, so its destructor must
    // do the cleaning up.
    engine::FileReplacer file(dir + "/out.txt");
    std::string error;
    ASSERT_TRUE(file.Open(&error)) << error;
    file.Write("never committed");
  }
  EXPECT_TRUE(fs::is_empty(dir));
  fs::remove_all(dir);
}

}  // namespace
