// Scripted pointer input for headless runs: one event a line,
//   <frame> press | <frame> release | <frame> click <object path>
// where frame is the engine's frame counter (1 for the first frame) and # starts a comment.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/files.h"
#include "platform/core/world.h"

namespace engine {

struct ScriptEvent {
  enum class Kind { Press, Release, Click };
  long long frame = 0;
  Kind kind = Kind::Press;
  std::string path;  // for clicks
  int line = 0;
};

// Parses a script; on a bad line returns false with "<name>:<line>: <problem>".
bool ParseInputScript(std::string_view text, std::string_view name, std::vector<ScriptEvent>* out,
                      std::string* error);
// Reads a script from a regular file of at most kMaxInputScriptBytes.
bool LoadInputScript(const std::string& path, std::vector<ScriptEvent>* out, std::string* error);
constexpr std::size_t kMaxInputScriptBytes = std::size_t{16} << 20;

// Clicks the first active clickable component of the active object at `path`, as a tap on
// that button would, and notes the click for the recorder. False, with nothing done, when
// there is none; an exception from the click is logged.
bool ClickAtPath(World& world, std::string_view path);
// The same, with an error line naming the frame and the path when there is nothing to click.
bool ClickObject(World& world, std::string_view path);

// Feeds the events of each frame into the world's pointer at the start of the frame. A click
// that finds nothing to click is logged and reported through `onFailure`.
class ScriptedInput : public Service {
 public:
  explicit ScriptedInput(std::vector<ScriptEvent> events, std::function<void()> onFailure = {});
  void PollInput() override;
  bool Finished() const { return next_ >= events_.size(); }

 private:
  std::vector<ScriptEvent> events_;
  std::size_t next_ = 0;
  std::function<void()> onFailure_;
};

// Writes what the primary pointer did and the clicks made by path, frame by frame, as an input
// script that --input plays back: a recorded bot or player session replays exactly under the
// same seed. Add it after every service that feeds the pointer.
// The script reaches its path only when Finish succeeds (at exit); a failed write is an error
// of the run, never a short file left in its place.
class InputRecorder : public Service {
 public:
  explicit InputRecorder(std::string path);
  ~InputRecorder() override;
  void PollInput() override;
  bool Ok() const { return file_.IsOpen() && !file_.Failed(); }
  // Writes the rest and puts the file in place; false with the reason.
  bool Finish(std::string* error);

 private:
  static constexpr std::size_t kFlushBytes = 16 * 1024;
  FileReplacer file_;
  std::string pending_;
};

}  // namespace engine
