#include "platform/storage/settings.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/core/files.h"
#include "platform/core/heap_count.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using engine::Settings;
using testing_support::LogCapture;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream b;
  b << in.rdbuf();
  return b.str();
}

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testing_support::MakeTempDir();
    Settings::SetFolder(dir_);
  }
  void TearDown() override {
    // Settings is static and outlives the test, so it lets go of the folder before the folder is
    // deleted.
    Settings::SetFolder("");
    fs::remove_all(dir_);
  }
  std::string dir_;
};

TEST_F(SettingsTest, ValuesSurviveAReloadAndDeletesToo) {
  EXPECT_EQ(Settings::GetInt("WB_SelectedWeapon", 1), 1);
  Settings::SetInt("WB_SelectedWeapon", 2);
  Settings::SetInt("WB_IntroFinished", 1);
  Settings::SetInt("Negative", -7);
  Settings::DeleteKey("WB_IntroFinished");
  // Deleting a key that was not stored must do no harm to the others.
  Settings::DeleteKey("NeverThere");
  Settings::SetFolder(dir_);  // forget the memory copy, read the file again
  EXPECT_EQ(Settings::GetInt("WB_SelectedWeapon", 1), 2);
  EXPECT_EQ(Settings::GetInt("Negative"), -7);
  EXPECT_FALSE(Settings::HasKey("WB_IntroFinished"));
  // The file is a JSON object a person can read, and no temporary file is left behind.
  std::string text = ReadAll(dir_ + "/settings.json");
  EXPECT_NE(text.find("\"WB_SelectedWeapon\": 2"), std::string::npos) << text;
  EXPECT_FALSE(fs::exists(dir_ + "/settings.json.tmp"));
}

TEST_F(SettingsTest, ADamagedFileIsKeptAsideWithOneWarningAndDefaultsApply) {
  struct Case {
    const char* name;
    const char* text;
  };
  const std::string deep = std::string(5000, '[') + std::string(5000, ']');
  for (const Case& c :
       {Case{"bad JSON", "{\"WB_IntroFinished\": 1,"},
        Case{"not an integer", "{\"WB_IntroFinished\": 1.5}"}, Case{"not an object", "[1, 2]"},
        Case{"a number too large for any type", "{\"WB_IntroFinished\": 1e400}"},
        Case{"an integer out of range", "{\"WB_IntroFinished\": 4294967296}"},
        Case{"a key given twice", "{\"WB_IntroFinished\": 0, \"WB_IntroFinished\": 1}"},
        Case{"nested very deep", deep.c_str()}}) {
    SCOPED_TRACE(c.name);
    for (const auto& e : fs::directory_iterator(dir_)) fs::remove(e.path());
    std::ofstream(dir_ + "/settings.json") << c.text;
    Settings::SetFolder(dir_);
    LogCapture log;
    EXPECT_EQ(Settings::GetInt("WB_IntroFinished", 0), 0);
    ASSERT_EQ(log.Lines().size(), 1u);
    const std::string& line = log.Lines()[0];
    EXPECT_NE(line.find("[warning]"), std::string::npos);
    EXPECT_NE(line.find(dir_ + "/settings.json "), std::string::npos) << line;
    std::string aside;
    for (const auto& e : fs::directory_iterator(dir_))
      if (e.path().filename().string().rfind("settings.json.damaged-", 0) == 0) aside = e.path();
    ASSERT_FALSE(aside.empty());
    EXPECT_NE(line.find(aside), std::string::npos) << line;
    EXPECT_EQ(ReadAll(aside), c.text);        // nothing lost
    Settings::SetInt("WB_IntroFinished", 1);  // the game goes on and writes a sound file
    Settings::SetFolder(dir_);
    EXPECT_EQ(Settings::GetInt("WB_IntroFinished", 0), 1);
  }
}

// Runs `scenario` in a child process, so that a hang or a crash fails the test instead of
// stopping it, optionally as an ordinary user (root reads every file). Returns what the
// scenario reported: empty when everything held.
std::string InChild(const std::function<std::string()>& scenario, bool asOrdinaryUser = false) {
  int fds[2];
  if (::pipe(fds) != 0) return "no pipe";
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    std::string report;
    if (asOrdinaryUser && ::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
      report = "skip: cannot become an ordinary user";
    else
      report = scenario();
    if (!report.empty() && ::write(fds[1], report.data(), report.size()) < 0) _exit(3);
    _exit(0);
  }
  ::close(fds[1]);
  std::string report;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  bool ended = false;
  while (!ended) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd p{fds[0], POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    char buf[512];
    ssize_t n = ::read(fds[0], buf, sizeof buf);
    if (n <= 0)
      ended = true;
    else
      report.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fds[0]);
  if (!ended) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return "did not finish within 10 s";
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status)) return "crashed with signal " + std::to_string(WTERMSIG(status));
  return report;
}

TEST_F(SettingsTest, AFileThatCannotBeReadIsReportedAndLeftAlone) {
  const std::string path = dir_ + "/settings.json";
  struct Case {
    const char* name;
    std::function<void()> make;  // puts the unreadable thing at `path`
    const char* reason;
    bool asOrdinaryUser = false;
  };
  const std::vector<Case> cases = {
      {"a named pipe (opening it would wait for ever)",
       [&] { ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0); }, "is a pipe, not a file"},
      {"a link to an endless device", [&] { fs::create_symlink("/dev/zero", path); },
       "is a device, not a file"},
      {"a folder", [&] { fs::create_directory(path); }, "is a folder, not a file"},
      {"a file far too large",
       [&] { std::ofstream(path) << "{" << std::string(2 << 20, ' ') << "\"K\": 5}"; },
       "is larger than 1 MB"},
      {"a file without permission to read it",
       [&] {
         std::ofstream(path) << "{\"K\": 5}\n";
         fs::permissions(path, fs::perms::none);
         fs::permissions(dir_, fs::perms::all);  // so that a writer could replace it
       },
       "Permission denied", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    c.make();
    struct stat before;
    ASSERT_EQ(::lstat(path.c_str(), &before), 0);
    std::string report = InChild(
        [&]() -> std::string {
          Settings::SetFolder(dir_);
          LogCapture log;
          std::string r;
          if (Settings::GetInt("K", 7) != 7) r += "defaults were not used; ";
          Settings::SetInt("K", 1);  // must not write over the file
          if (Settings::GetInt("K") != 1) r += "the value was not kept in memory; ";
          if (log.Errors() != 1 || !log.Has(c.reason) || !log.Has(path))
            r += "expected one error naming the file and why: " + log.Joined();
          return r;
        },
        c.asOrdinaryUser);
    if (report.rfind("skip:", 0) == 0) {
      std::cout << "[ note ] " << c.name << ": " << report << "\n";
      continue;
    }
    EXPECT_EQ(report, "");
    struct stat after;
    ASSERT_EQ(::lstat(path.c_str(), &after), 0) << "the file was moved";
    EXPECT_EQ(after.st_ino, before.st_ino) << "the file was replaced";
    EXPECT_EQ(after.st_size, before.st_size);
    for (const auto& e : fs::directory_iterator(dir_))
      EXPECT_EQ(e.path().filename().string().find("damaged"), std::string::npos) << e.path();
  }
}

TEST_F(SettingsTest, TwoWritersAtOnceAlwaysLeaveAWholeFile) {
  const std::string path = dir_ + "/settings.json";
  constexpr int kWrites = 150;
  std::vector<pid_t> writers;
  for (int w = 0; w < 2; ++w) {
    pid_t pid = ::fork();
    if (pid == 0) {
      LogCapture log;
      Settings::SetFolder(dir_);
      // Each write holds every key so far, so the files grow and writes take longer.
      for (int i = 0; i < kWrites; ++i)
        Settings::SetInt("Writer" + std::to_string(w) + "_" + std::to_string(i), i);
      Settings::Flush();  // what the run does at exit
      _exit(log.Errors() == 0 ? 0 : 1);
    }
    writers.push_back(pid);
  }
  int running = 2, reads = 0, broken = 0, missing = 0;
  bool seen = false;
  std::string example;
  while (running > 0) {
    for (pid_t& pid : writers) {
      int status = 0;
      if (pid > 0 && ::waitpid(pid, &status, WNOHANG) == pid) {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a writer reported errors";
        pid = 0;
        --running;
      }
    }
    std::ifstream in(path);
    if (!in) {
      if (seen) ++missing;
      continue;
    }
    seen = true;
    ++reads;
    std::stringstream b;
    b << in.rdbuf();
    nlohmann::json j = nlohmann::json::parse(b.str(), nullptr, false);
    if (!j.is_object() || j.empty()) {
      ++broken;
      example = b.str().substr(0, 200);
    }
  }
  EXPECT_EQ(broken, 0) << "of " << reads << " reads, for example: " << example;
  EXPECT_EQ(missing, 0) << "of " << reads << " reads";
  // Each write merges into what the other wrote: every key of both writers is there.
  nlohmann::json last = nlohmann::json::parse(ReadAll(path));
  for (int w = 0; w < 2; ++w) {
    int keys = 0;
    for (int i = 0; i < kWrites; ++i)
      keys += last.contains("Writer" + std::to_string(w) + "_" + std::to_string(i)) ? 1 : 0;
    EXPECT_EQ(keys, kWrites) << "writer " << w;
  }
  for (const auto& e : fs::directory_iterator(dir_))
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

// Another game on the same folder writes between two of ours: each write applies only what
// this game changed to the file as it is now.
TEST_F(SettingsTest, AWriteKeepsWhatAnotherGameWroteSinceTheRead) {
  const std::string path = dir_ + "/settings.json";
  struct Case {
    const char* name;
    const char* other;  // the file as the other game leaves it
    std::function<void()> ours;
    const char* expected;
  };
  const Case cases[] = {
      {"its new key stays", R"({"Mine": 1, "Shared": 1, "Theirs": 1})",
       [] { Settings::SetInt("Mine", 2); }, R"({"Mine": 2, "Shared": 1, "Theirs": 1})"},
      {"its deletion stays", R"({"Mine": 1})", [] { Settings::SetInt("Mine", 2); },
       R"({"Mine": 2})"},
      {"its change of a key we only read stays", R"({"Mine": 1, "Shared": 5})",
       [] { Settings::SetInt("Mine", 3); }, R"({"Mine": 3, "Shared": 5})"},
      {"our deletion wins", R"({"Mine": 1, "Shared": 5, "Theirs": 1})",
       [] { Settings::DeleteKey("Shared"); }, R"({"Mine": 1, "Theirs": 1})"},
      {"our write of a key wins", R"({"Mine": 1, "Shared": 5})",
       [] { Settings::SetInt("Shared", 7); }, R"({"Mine": 1, "Shared": 7})"},
      {"a damaged file is written over with what we know",
       "{\"Mine\": ", [] { Settings::SetInt("Mine", 4); }, R"({"Mine": 4, "Shared": 1})"},
      {"another writer's layout and escapes", "{ \"Mine\":1,\n\t\"Sh\\u0061red\" : -3 }",
       [] { Settings::SetInt("Mine", 5); }, R"({"Mine": 5, "Shared": -3})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(path, std::ios::trunc) << R"({"Mine": 1, "Shared": 1})";
    Settings::SetFolder(dir_);
    ASSERT_EQ(Settings::GetInt("Shared"), 1);  // read before the other game writes
    std::ofstream(path, std::ios::trunc) << c.other;
    LogCapture log;
    c.ours();
    EXPECT_EQ(log.Errors(), 0) << log.Joined();
    EXPECT_EQ(nlohmann::json::parse(ReadAll(path)), nlohmann::json::parse(c.expected));
    // And this game now sees the other's keys.
    Settings::SetFolder(dir_);
    EXPECT_EQ(nlohmann::json::parse(ReadAll(path)), nlohmann::json::parse(c.expected));
  }
}

TEST_F(SettingsTest, ALockHeldByAnotherGameDefersTheWriteWithoutAnError) {
  const std::string path = dir_ + "/settings.json";
  Settings::SetInt("Before", 1);
  // Another open file holds the lock, as another process would.
  const int holder = ::open((path + ".lock").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
  LogCapture log;
  Settings::SetInt("A", 1);
  Settings::SetInt("B", 2);
  EXPECT_EQ(log.Errors(), 0) << log.Joined();
  EXPECT_EQ(Settings::GetInt("A"), 1);  // this game sees its change at once
  EXPECT_FALSE(nlohmann::json::parse(ReadAll(path)).contains("A"));
  ::close(holder);
  Settings::Flush();  // the exit writes what waited
  EXPECT_EQ(nlohmann::json::parse(ReadAll(path)),
            nlohmann::json::parse(R"({"A": 1, "B": 2, "Before": 1})"));
  EXPECT_EQ(log.Errors(), 0) << log.Joined();
}

// Progress is written in the middle of play (the tutorial's flags, the crossbow at a victory),
// where the game takes nothing from the heap: neither making a new data folder nor merging
// another game's keys may.
TEST_F(SettingsTest, AWriteInPlayTakesNothingFromTheHeap) {
  Settings::SetInt("WarmUp", 1);  // the small pool's first blocks for keys and nodes
  struct Case {
    const char* name;
    std::string folder;
    const char* other;  // another game's file there, or null
  };
  const Case cases[] = {
      {"a data folder made by the first write", dir_ + "/new/data", nullptr},
      {"another game's keys merged", dir_ + "/shared", R"({"Other": 3, "WarmUp": 2})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.other) {
      fs::create_directories(c.folder);
      std::ofstream(c.folder + "/settings.json") << c.other;
    }
    Settings::SetFolder(c.folder);
    Settings::GetInt("WB_IntroPart1Played");  // read at the start, before play
    const std::uint64_t before = engine::HeapCount::ThisThread();
    Settings::SetInt("WB_IntroPart1Played", 1);
    EXPECT_EQ(engine::HeapCount::ThisThread() - before, 0u);
    EXPECT_NE(ReadAll(c.folder + "/settings.json").find("\"WB_IntroPart1Played\": 1"),
              std::string::npos);
  }
}

TEST_F(SettingsTest, AFailedWriteIsRetriedAtTheNextWriteAndAtExit) {
  const std::string folder = dir_ + "/data";
  Settings::SetFolder(folder);
  LogCapture log;
  std::ofstream(folder) << "a file where the folder should be";
  Settings::SetInt("A", 1);
  Settings::SetInt("B", 2);
  EXPECT_EQ(log.Errors(), 1) << log.Joined();  // once while writes keep failing
  fs::remove(folder);
  Settings::SetInt("C", 3);
  EXPECT_TRUE(log.Has("Stored settings written to " + folder + "/settings.json again"));

  fs::remove_all(folder);
  std::ofstream(folder) << "in the way again";
  Settings::SetInt("D", 4);
  fs::remove(folder);
  Settings::Flush();  // what the run does at exit
  Settings::SetFolder(folder);
  for (const char* key : {"A", "B", "C", "D"}) EXPECT_TRUE(Settings::HasKey(key)) << key;
}

TEST(WriteAll, EndsOnEveryAnswerOfTheSystem) {
  static int calls;
  struct Case {
    const char* name;
    engine::WriteFunction write;
    bool ok;
    const char* error;
  };
  const Case cases[] = {
      {"writes nothing (looped for ever once)",
       [](int, const void*, std::size_t) -> long { return ++calls > 1000 ? -1 : 0; }, false,
       "wrote nothing"},
      {"refuses", [](int, const void*, std::size_t) -> long { return errno = ENOSPC, -1; }, false,
       "No space left"},
      {"one byte at a time, interrupted now and then",
       [](int, const void*, std::size_t) -> long {
         return ++calls % 3 == 0 ? (errno = EINTR, -1) : 1;
       },
       true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    calls = 0;
    std::string error;
    EXPECT_EQ(engine::WriteAll(-1, "twelve bytes", &error, c.write), c.ok);
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    if (c.ok) {
      EXPECT_EQ(calls, 17);  // 12 bytes and the 5 interruptions between them
    }
  }
}

TEST_F(SettingsTest, TheWriteHookRunsAfterEachWriteThatReachedTheFile) {
  int writes = 0;
  std::string seen;
  Settings::SetWriteHook([&] {
    ++writes;
    seen = ReadAll(dir_ + "/settings.json");  // the file is complete when the hook runs
  });
  Settings::GetInt("A");
  Settings::HasKey("A");
  EXPECT_EQ(writes, 0);  // reading writes nothing
  Settings::SetInt("A", 1);
  EXPECT_EQ(writes, 1);
  EXPECT_NE(seen.find("\"A\": 1"), std::string::npos) << seen;
  Settings::DeleteKey("Absent");
  Settings::DeleteKey("A");
  Settings::DeleteAll();
  EXPECT_EQ(writes, 3);
  // A write that fails to reach the file is an error, and nothing is copied.
  std::ofstream(dir_ + "/blocker") << "a file where the folder would be";
  Settings::SetFolder(dir_ + "/blocker/inside");
  {
    LogCapture log;
    Settings::SetInt("A", 2);
    EXPECT_EQ(log.Errors(), 1) << log.Joined();
  }
  EXPECT_EQ(writes, 3);
  Settings::SetWriteHook({});
}

TEST(SettingsInMemory, WorkWithoutAFolder) {
  Settings::SetFolder("");
  Settings::SetInt("K", 5);
  EXPECT_EQ(Settings::GetInt("K"), 5);
  Settings::DeleteAll();
  EXPECT_FALSE(Settings::HasKey("K"));
}

}  // namespace
