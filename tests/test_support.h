// Helpers shared by the tests: a captured log, a fresh world, the fixture folder.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/world.h"

namespace testing_support {

// Collects log lines as "[level] text" while alive.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  const std::vector<std::string>& Lines() const { return lines_; }
  // Lines containing the text.
  int Count(std::string_view text) const;
  bool Has(std::string_view text) const { return Count(text) > 0; }
  int Errors() const { return Count("[error]"); }
  std::string Joined() const;
  void Clear() { lines_.clear(); }

 private:
  std::vector<std::string> lines_;
  engine::Log::Sink previous_;
  engine::LogLevel previousLevel_;
};

// Adds tests/fixtures as an asset root for the life of the object.
class FixtureAssets {
 public:
  FixtureAssets();
  ~FixtureAssets();
};

std::string FixturePath(std::string_view relative);
// A fresh empty folder under the system's temporary folder.
std::string MakeTempDir();

// Runs frames of 1/60 s.
void RunFrames(engine::World& world, int frames, float dt = 1.0f / 60.0f);

// Runs the game binary with arguments; returns the exit code and fills the output.
int RunGameBinary(const std::vector<std::string>& args, std::string* stdoutText,
                  std::string* stderrText);
// The same after shell commands that set up the process ("ulimit -f 2; "), inherited by it.
int RunGameBinaryAfter(const std::string& shellCommands, const std::vector<std::string>& args,
                       std::string* stdoutText, std::string* stderrText);

}  // namespace testing_support
