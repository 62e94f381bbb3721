// Plays a dialogue in the dialogue box as soon as its scene starts, then shows the tip screen
// over the paused game, as the intro does; for the box's showcase scene and its tests.
#pragma once

#include <string>
#include <vector>

#include "platform/core/component.h"

namespace Whirlboom::CutScenes {
class CutSceneDialogue;
class TipScreen;
}  // namespace Whirlboom::CutScenes

namespace demo {

class DialogueDemo : public engine::Component {
 public:
  engine::Ref<Whirlboom::CutScenes::CutSceneDialogue> dialogue;
  std::vector<std::string> lines;
  // Shown, with time stopped, once the lines are done; none: the demo ends with the lines.
  engine::Ref<Whirlboom::CutScenes::TipScreen> tipScreen;

 protected:
  void Start() override;

 private:
  void OnDialogsFinished();
  void OnTipClosed();
};

}  // namespace demo
