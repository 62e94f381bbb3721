#include "story/cut_scene_director.h"

#include "platform/core/log.h"
#include "platform/data/reflect.h"
#include "run/player_preferences.h"

namespace Whirlboom::CutScenes {

void CutSceneDirector::PlayIntroCutScene() {
  if (Storage::PlayerPreferences::IntroFinished()) {
    engine::Log::Info("Player already finished intro. Skipping.");
    return;
  }
}

WB_REGISTER_COMPONENT(CutSceneDirector, "CutSceneDirector") {
  t.Op("PlayIntroCutScene", &CutSceneDirector::PlayIntroCutScene);
}

}  // namespace Whirlboom::CutScenes
