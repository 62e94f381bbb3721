/*
 * Turns text lines into pointer events, plays them back frame by frame, and records live input in
 * the same format. Parsing yields events sorted by frame; ScriptedInput walks that list with one
 * forward index, sending presses and releases to Input and clicks through ClickAtPath. ClickAtPath
 * also notes the click with Input, which is where InputRecorder finds the paths it writes. The
 * recorder buffers its lines in memory, and its file is committed only by Finish.
 */
#include "platform/input/input_script.h"

#include <algorithm>
#include <charconv>

#include "platform/core/clickable.h"
#include "platform/core/files.h"
#include "platform/core/log.h"

namespace engine {
namespace {

// Carriage returns count as blanks, so a script with Windows line ends parses the same. The result
// is a view into the caller's text, not a copy.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

// Scripted presses happen off every UI element, like a finger on the arena.
constexpr Vec2 kOffUi{-1, -1};

}  // namespace

// Stops at the first bad line; `out` then still holds the events read before it, unsorted, so use
// it only after a true result.
bool ParseInputScript(std::string_view text, std::string_view name, std::vector<ScriptEvent>* out,
                      std::string* error) {
  out->clear();
  int lineNo = 0;
  std::size_t pos = 0;
  // `<=` lets an empty text, or the empty piece after a final newline, go round once; that pass
  // finds end == text.size() and leaves through the break.
  while (pos <= text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    ++lineNo;
    // The comment is cut before trimming, so "10 press # fire" leaves "10 press". A '#' ends the
    // line wherever it stands, so an object path cannot contain one.
    if (auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    line = Trim(line);
    if (line.empty()) {
      if (end == text.size()) break;
      continue;
    }
    auto fail = [&](std::string problem) {
      *error = Format("{0}:{1}: {2}", name, lineNo, problem);
      return false;
    };
    std::size_t space = line.find_first_of(" \t");
    std::string_view frameText = line.substr(0, space);
    long long frame = 0;
    auto [p, ec] = std::from_chars(frameText.data(), frameText.data() + frameText.size(), frame);
    // from_chars stops at the first non-digit without an error, so the end pointer is checked too:
    // "12x" is refused, as is a number too large for long long.
    if (ec != std::errc() || p != frameText.data() + frameText.size())
      return fail("expected a frame number first, got \"" + std::string(frameText) + "\"");
    if (frame < 1) return fail("frame numbers start at 1");
    if (space == std::string_view::npos)
      return fail("expected press, release or click after the frame");
    std::string_view rest = Trim(line.substr(space));
    std::size_t wordEnd = rest.find_first_of(" \t");
    std::string_view word = rest.substr(0, wordEnd);
    // Everything after the word is the argument, so a click path may have spaces inside it.
    std::string_view arg =
        wordEnd == std::string_view::npos ? std::string_view{} : Trim(rest.substr(wordEnd));
    ScriptEvent ev;
    ev.frame = frame;
    ev.line = lineNo;
    if (word == "press" || word == "release") {
      if (!arg.empty()) return fail("unexpected text after " + std::string(word));
      ev.kind = word == "press" ? ScriptEvent::Kind::Press : ScriptEvent::Kind::Release;
    } else if (word == "click") {
      if (arg.empty()) return fail("click needs an object path");
      ev.kind = ScriptEvent::Kind::Click;
      ev.path = std::string(arg);
    } else {
      return fail("unknown event \"" + std::string(word) + "\" (press, release or click)");
    }
    out->push_back(std::move(ev));
    if (end == text.size()) break;
  }
  // Lines may come in any frame order, but ScriptedInput needs them ascending. The sort must be
  // stable: a press and a release on the same frame have to keep their order in the file.
  std::stable_sort(out->begin(), out->end(),
                   [](const ScriptEvent& a, const ScriptEvent& b) { return a.frame < b.frame; });
  return true;
}

bool LoadInputScript(const std::string& path, std::vector<ScriptEvent>* out, std::string* error) {
  std::string text, problem;
  if (ReadRegularFile(path, kMaxInputScriptBytes, &text, &problem) != ReadFileStatus::Ok) {
    *error = path + ": " + problem;
    return false;
  }
  return ParseInputScript(text, path, out, error);
}

bool ClickAtPath(World& world, std::string_view path) {
  Object* o = world.FindByPath(path);
  if (!o || !o->ActiveInHierarchy()) return false;
  for (const auto& c : o->Components()) {
    if (auto* k = dynamic_cast<Clickable*>(c.get()); k && c->IsActiveAndEnabled()) {
      // Noted before the handler runs, so a click whose handler throws is still recorded and still
      // returns true. Returning straight after the call also keeps the loop off the component list
      // once the handler may have changed it.
      Input::NoteClick(path);
      world.SafeCall(c.get(), "Click", [k] { k->Click(); });
      return true;
    }
  }
  return false;
}

bool ClickObject(World& world, std::string_view path) {
  if (ClickAtPath(world, path)) return true;
  Log::Error(Format("Scripted click at frame {0}: no active clickable object at '{1}'",
                    world.time().frameCount, path));
  return false;
}

ScriptedInput::ScriptedInput(std::vector<ScriptEvent> events, std::function<void()> onFailure)
    : events_(std::move(events)), onFailure_(std::move(onFailure)) {}

// Events for frames already past are dropped, not played late: with events at 3, 5 and 5 and a
// first poll at frame 4, the one at 3 is skipped and both others run at 5. The index moves on
// before an event is handled, so none is played twice.
void ScriptedInput::PollInput() {
  World* world = World::Current();
  long long frame = world->time().frameCount;
  while (next_ < events_.size() && events_[next_].frame < frame) ++next_;  // missed frames
  while (next_ < events_.size() && events_[next_].frame == frame) {
    const ScriptEvent& ev = events_[next_++];
    switch (ev.kind) {
      case ScriptEvent::Kind::Press:
        Input::PointerDown(kOffUi);
        break;
      case ScriptEvent::Kind::Release:
        Input::PointerUp(kOffUi);
        break;
      case ScriptEvent::Kind::Click:
        if (!ClickAtPath(*world, ev.path)) {
          Log::Error(Format("Scripted click at frame {0}: no active clickable object at '{1}'",
                            frame, ev.path));
          if (onFailure_) onFailure_();
        }
        break;
    }
  }
}

// A failed open is only logged here; PollInput then does nothing and Finish returns false.
InputRecorder::InputRecorder(std::string path) : file_(std::move(path)) {
  std::string error;
  if (!file_.Open(&error)) {
    Log::Error(error);
    return;
  }
  // Room for a long session's lines between two writes: recording takes nothing from the heap.
  pending_.reserve(kFlushBytes + 1024);
  pending_.append("# recorded input: <frame> press | release | click <object path>\n");
}

InputRecorder::~InputRecorder() = default;  // uncommitted: the temporary file goes

bool InputRecorder::Finish(std::string* error) {
  if (!file_.IsOpen()) {
    *error = file_.Path() + ": cannot be written (it was not opened)";
    return false;
  }
  file_.Write(pending_);
  pending_.clear();
  return file_.Commit(error);
}

void InputRecorder::PollInput() {
  if (!file_.IsOpen()) return;
  const PointerState& s = Input::Raw();
  long long frame = World::Current()->time().frameCount;
  // The longest text is a 20-character number, a space, "release\n" and the terminator, 30 bytes
  // in all. It must keep fitting, since snprintf returns the untruncated length and that many
  // bytes are appended. Click paths have no such limit and go straight to pending_.
  char line[48];
  auto add = [&](const char* what) {
    const int n = std::snprintf(line, sizeof line, "%lld %s", frame, what);
    pending_.append(line, static_cast<std::size_t>(n));
  };
  // A tap inside one frame reads as pressed and released; write both, in that order.
  if (s.pressedThisFrame) add("press\n");
  if (s.releasedThisFrame) add("release\n");
  for (std::size_t i = 0; i < s.clickCount; ++i) {
    add("click ");
    pending_.append(s.clicksThisFrame[i]);
    pending_.push_back('\n');
  }
  // Checked once a poll, so a frame starts with at most 16383 bytes pending and has at least 1025
  // of the reserved space left.
  if (pending_.size() >= kFlushBytes) {
    file_.Write(pending_);
    pending_.clear();
  }
}

}  // namespace engine
