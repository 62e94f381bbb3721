// Runs the first-run tutorial inside the arena: takes the hero's controls and the spawner,
// walks the hero in, talks through the dialogue box and sets up a first fight, then hands
// everything back, stores the intro as finished and raises OnIntroEnded.
#pragma once

#include "platform/core/component.h"
#include "platform/core/event.h"

namespace Whirlboom::CutScenes {

class CutSceneDirector : public engine::Component {
 public:
  engine::Event<> OnIntroEnded;

  // Called by the level controller when a run starts; does nothing once the intro is done.
  void PlayIntroCutScene();
  bool CutScenePlaying() const { return _cutScenePlaying; }

 private:
  bool _cutScenePlaying = false;
};

}  // namespace Whirlboom::CutScenes
