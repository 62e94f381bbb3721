/*
 * Lends the tests a recorded engine log, fixture paths, throwaway folders, frame stepping and a
 * way to run the game binary as a child process. LogCapture puts itself in place of the current
 * log sink and restores that sink and the level when destroyed, so nested captures must end in
 * reverse order. RunGameBinary goes through RunGameBinaryAfter, which redirects both output
 * streams into a temporary folder, reads them back and then removes the folder.
 */
#include "test_support.h"

#include <sys/wait.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace testing_support {

LogCapture::LogCapture() {
  previousLevel_ = engine::Log::MinLevel();
  engine::Log::SetMinLevel(engine::LogLevel::Info);
  // The sink holds this object's address, so it must not outlive the object; the destructor swaps
  // it out.
  previous_ = engine::Log::SetSink([this](engine::LogLevel level, std::string_view text) {
    lines_.push_back(std::string("[") + engine::Log::LevelName(level) + "] " + std::string(text));
  });
}

LogCapture::~LogCapture() {
  engine::Log::SetSink(std::move(previous_));
  engine::Log::SetMinLevel(previousLevel_);
}

int LogCapture::Count(std::string_view text) const {
  int n = 0;
  for (const auto& l : lines_)
    if (l.find(text) != std::string::npos) ++n;
  return n;
}

std::string LogCapture::Joined() const {
  std::string s;
  for (const auto& l : lines_) s += l + "\n";
  return s;
}

std::string FixturePath(std::string_view relative) {
  return std::string(WB_FIXTURE_DIR) + "/" + std::string(relative);
}

std::string MakeTempDir() {
  static std::atomic<int> counter{0};
  std::random_device rd;
  // The counter separates calls within one process, and the random number separates test processes
  // running side by side.
  auto dir = std::filesystem::temp_directory_path() /
             ("wb-test-" + std::to_string(rd()) + "-" + std::to_string(counter++));
  std::filesystem::create_directories(dir);
  return dir.string();
}

void RunFrames(engine::World& world, int frames, float dt) {
  for (int i = 0; i < frames; ++i) world.RunFrame(dt);
}

int RunGameBinary(const std::vector<std::string>& args, std::string* stdoutText,
                  std::string* stderrText) {
  return RunGameBinaryAfter("", args, stdoutText, stderrText);
}

int RunGameBinaryAfter(const std::string& shellCommands, const std::vector<std::string>& args,
                       std::string* stdoutText, std::string* stderrText) {
  std::string dir = MakeTempDir();
  std::string out = dir + "/out.txt", err = dir + "/err.txt";
  // The commands are glued straight onto the quoted path, so they must bring their own separator,
  // such as "; ".
  std::string cmd = shellCommands + "'" + WB_BINARY_PATH + "'";
  for (const auto& a : args) cmd += " '" + a + "'";
  cmd += " >'" + out + "' 2>'" + err + "'";
  int status = std::system(cmd.c_str());
  auto slurp = [](const std::string& p) {
    std::ifstream in(p);
    std::stringstream b;
    b << in.rdbuf();
    return b.str();
  };
  if (stdoutText) *stdoutText = slurp(out);
  if (stderrText) *stderrText = slurp(err);
  std::filesystem::remove_all(dir);
  // A shell that was ended by a signal has no exit code, which gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace testing_support
