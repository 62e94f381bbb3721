#include "story/cut_scene_dialogue.h"

#include <stdexcept>

#include "combat/player_controller.h"
#include "platform/core/format.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/data/reflect.h"
#include "platform/ui/ui.h"
#include "story/text_revealer.h"

namespace Whirlboom::CutScenes {
namespace {

constexpr std::size_t kRoomLines = 8, kRoomLineBytes = 128;

// ["first line", "second line"]: lines hold commas, so each one is quoted.
std::string DescribeLines(const std::vector<std::string>& lines) {
  std::string out = "[";
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) out += ", ";
    out += '"';
    out += lines[i];
    out += '"';
  }
  out += ']';
  return out;
}

}  // namespace

CutSceneDialogue::SpareLines::SpareLines() {
  strings.reserve(2 * kRoomLines);
  for (std::size_t i = 0; i < kRoomLines; ++i) strings.emplace_back().reserve(kRoomLineBytes);
}

void CutSceneDialogue::Wake() {
  _lines.reserve(kRoomLines);
  if (engine::Button* prompt = continuePrompt.get()) {
    prompt->clicked.Add(this, &CutSceneDialogue::SayNextLineOrFireDialogFinish);
  } else {
    engine::Log::Warning(engine::Format(
        "CutSceneDialogue on '{0}' has no continue prompt: its dialogues cannot advance",
        object().Path()));
  }
}

void CutSceneDialogue::sayLines(std::span<const std::string_view> lines, bool pauseOnStart,
                                bool unPauseOnEnd, bool disablePlayerControlsOnStart,
                                bool enablePlayerControlsOnEnd) {
  if (_isPlaying) {
    const std::vector<std::string> asked(lines.begin(), lines.end());
    throw std::logic_error(engine::Format("Already playing lines {0}, ", DescribeLines(_lines)) +
                           engine::Format("cannot play {0} until finished", DescribeLines(asked)));
  }
  if (lines.empty()) throw std::invalid_argument("lines must contain at least one line");
  // The kept strings take the new lines; those past them wait for a longer dialogue.
  while (_lines.size() > lines.size()) {
    _spare.strings.push_back(std::move(_lines.back()));
    _lines.pop_back();
  }
  while (_lines.size() < lines.size()) {
    if (_spare.strings.empty()) {
      _lines.emplace_back();
    } else {
      _lines.push_back(std::move(_spare.strings.back()));
      _spare.strings.pop_back();
    }
  }
  for (std::size_t i = 0; i < lines.size(); ++i) _lines[i].assign(lines[i]);
  Begin(pauseOnStart, unPauseOnEnd, disablePlayerControlsOnStart, enablePlayerControlsOnEnd);
}

void CutSceneDialogue::Begin(bool pauseOnStart, bool unPauseOnEnd,
                             bool disablePlayerControlsOnStart, bool enablePlayerControlsOnEnd) {
  _isPlaying = true;
  if (engine::Object* box = dialogUI.get()) box->SetActive(true);
  _currentLineIndex = -1;
  // Disabling the controls sets the time scale back to 1, so the pause comes after it.
  if (disablePlayerControlsOnStart)
    if (PlayerController* pc = playerController.get()) pc->SetEnabled(false);
  if (pauseOnStart) engine::Time::SetTimeScale(0);
  _enablePlayerControlsOnEnd = enablePlayerControlsOnEnd;
  _unPauseOnEnd = unPauseOnEnd;
  SayNextLine();
}

void CutSceneDialogue::SayNextLine() {
  const std::size_t next = static_cast<std::size_t>(_currentLineIndex + 1);
  if (next >= _lines.size()) throw std::out_of_range("no line left to say");
  // The story's lines in the log, so that a headless run can be followed.
  engine::Log::Info("Dialogue: {0}", _lines[next]);
  if (TextRevealer* revealer = textRevealer.get()) {
    revealer->RestartWith(_lines[next]);
    // A line with nothing to reveal (empty, or tags only) would never raise allRevealed, and
    // the prompt would never come back: show it as it is.
    if (!revealer->IsRevealing()) revealer->ShowEverythingWithoutAnimation();
  }
  ++_currentLineIndex;
}

void CutSceneDialogue::SayNextLineOrFireDialogFinish() {
  // A click that arrives after the end must not finish the dialogue a second time.
  if (!_isPlaying) return;
  if (engine::Button* prompt = continuePrompt.get()) prompt->object().SetActive(false);
  if (static_cast<std::size_t>(_currentLineIndex + 1) < _lines.size()) {
    SayNextLine();
    return;
  }
  EndDialogue();
}

void CutSceneDialogue::EndDialogue() {
  if (engine::Object* box = dialogUI.get()) box->SetActive(false);
  if (_unPauseOnEnd) engine::Time::SetTimeScale(1);
  if (_enablePlayerControlsOnEnd)
    if (PlayerController* pc = playerController.get()) pc->SetEnabled(true);
  _isPlaying = false;
  onDialogsFinished.Raise();
}

WB_REGISTER_COMPONENT(CutSceneDialogue, "CutSceneDialogue") {
  t.WB_FIELD(textRevealer)
      .WB_FIELD(dialogUI)
      .WB_FIELD(continuePrompt)
      .WB_FIELD(playerController)
      .Op("SayNextLine", &CutSceneDialogue::SayNextLine)
      .Op("SayNextLineOrFireDialogFinish", &CutSceneDialogue::SayNextLineOrFireDialogFinish);
}

}  // namespace Whirlboom::CutScenes
