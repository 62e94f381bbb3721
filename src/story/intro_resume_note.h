// On the game-over screen of a run that ended inside the intro, a note says what comes next:
// the next run picks the story up at the fight. It shows when the screen does, and hides the
// objects it stands in for (the best score, which a first run does not have yet).
#pragma once

#include <vector>

#include "platform/core/component.h"

namespace Whirlboom::CutScenes {

class CutSceneDirector;

class IntroResumeNote : public engine::Component {
 public:
  engine::Ref<CutSceneDirector> cutSceneDirector;
  engine::Ref<engine::Object> note;
  std::vector<engine::Ref<engine::Object>> hideWhileShown;

 protected:
  void OnEnable() override;
};

}  // namespace Whirlboom::CutScenes
