// The intro's dialogue box: shows a list of lines one at a time through a text revealer,
// moves on at each click of the continue prompt, and after the last line closes the box and
// raises onDialogsFinished. It can freeze game time and take the controls from the player
// for the length of a dialogue.
//
// Rules:
// - one dialogue at a time: asking for another while one plays is an error, and so is an
//   empty list;
// - every click hides the prompt (scene data shows it again once a line is revealed);
// - the dialogue is over before onDialogsFinished is raised, so a listener may start the
//   next one at once.
#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/event.h"

class PlayerController;
class TextRevealer;

namespace engine {
class Button;
}

namespace Whirlboom::CutScenes {

class CutSceneDialogue : public engine::Component {
 public:
  engine::Ref<TextRevealer> textRevealer;
  // The box's object, shown while a dialogue plays.
  engine::Ref<engine::Object> dialogUI;
  engine::Ref<engine::Button> continuePrompt;
  engine::Ref<PlayerController> playerController;
  engine::Event<> onDialogsFinished;

  // The lines are copied into strings the dialogue keeps from one dialogue to the next, so a
  // scripted story says them without the heap.
  void sayLines(std::span<const std::string_view> lines, bool pauseOnStart, bool unPauseOnEnd,
                bool disablePlayerControlsOnStart, bool enablePlayerControlsOnEnd);
  void sayLines(std::initializer_list<std::string_view> lines, bool pauseOnStart, bool unPauseOnEnd,
                bool disablePlayerControlsOnStart, bool enablePlayerControlsOnEnd) {
    sayLines(std::span<const std::string_view>(lines.begin(), lines.size()), pauseOnStart,
             unPauseOnEnd, disablePlayerControlsOnStart, enablePlayerControlsOnEnd);
  }
  // Shows the next line; throws std::out_of_range when none is left.
  void SayNextLine();
  // The continue prompt's click: the next line, or the end of the dialogue.
  void SayNextLineOrFireDialogFinish();
  bool isPlaying() const { return _isPlaying; }
  const std::vector<std::string>& lines() const { return _lines; }
  int currentLineIndex() const { return _currentLineIndex; }

 protected:
  void Wake() override;

 private:
  void EndDialogue();
  void Begin(bool pauseOnStart, bool unPauseOnEnd, bool disablePlayerControlsOnStart,
             bool enablePlayerControlsOnEnd);

  std::vector<std::string> _lines;
  // Strings with room for a line, for the next dialogue: a few made with the component (a
  // copy makes its own), and those of earlier, longer dialogues.
  struct SpareLines {
    SpareLines();
    SpareLines(const SpareLines&) : SpareLines() {}
    SpareLines& operator=(const SpareLines&) { return *this; }
    std::vector<std::string> strings;
  };
  SpareLines _spare;
  int _currentLineIndex = -1;
  bool _unPauseOnEnd = false;
  bool _enablePlayerControlsOnEnd = false;
  bool _isPlaying = false;
};

}  // namespace Whirlboom::CutScenes
