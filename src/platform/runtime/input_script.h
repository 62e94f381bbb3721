// Scripted pointer input for headless runs: one event a line,
//   <frame> press | <frame> release | <frame> click <object path>
// where frame is the engine's frame counter (1 for the first frame) and # starts a comment.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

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
bool LoadInputScript(const std::string& path, std::vector<ScriptEvent>* out, std::string* error);

// Clicks the first active clickable component (a button) of the object at path, as a tap on
// it would, inside the world's guarded call. An InputRecorder of the world writes the click
// down. False, with an error line naming the frame and the path, when there is none.
bool ClickObject(World& world, std::string_view path);

// Feeds the events of each frame into the world's pointer at the start of the frame.
class ScriptedInput : public Service {
 public:
  explicit ScriptedInput(std::vector<ScriptEvent> events);
  void PollInput() override;
  bool Finished() const { return next_ >= events_.size(); }

 private:
  std::vector<ScriptEvent> events_;
  std::size_t next_ = 0;
};

// Writes what the primary pointer did, frame by frame, and the clicks made through
// ClickObject, as an input script that --input plays back: a recorded bot or player session
// replays exactly under the same seed. Add it after every service that feeds the pointer.
class InputRecorder : public Service {
 public:
  explicit InputRecorder(std::string path);
  ~InputRecorder() override;
  void PollInput() override;
  bool Ok() const { return file_ != nullptr; }
  // Called by ClickObject; the click is written at once, before the frame's presses.
  void NoteClick(long long frame, std::string_view path);

 private:
  std::string path_;
  std::FILE* file_ = nullptr;
};

}  // namespace engine
