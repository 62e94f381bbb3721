// The one object through which every scene change goes: it fades the screen out, loads the
// scene by build index once the fade-out animation has ended, and fades the new scene in. It
// lives for the whole run; a copy that arrives with a reloaded scene removes itself.
//
// Its animator controller (scene data) holds an uncovered state, a fade-out entered on
// fadeOutTriggerName whose last frame calls OnFadeOutAnimationComplete, a covered state, and a
// fade-in entered on fadeInTriggerName. The first scene of a run is opened by the engine, so
// it is faded in only by whatever the controller's default state shows.
#pragma once

#include <string>

#include "platform/animation/animator.h"
#include "platform/core/component.h"
#include "platform/core/world.h"
#include "run/scene_fader.h"

namespace lumenkit::ui {

class SceneChangeAnimator : public Whirlboom::SceneFader {
 public:
  std::string fadeOutTriggerName = "fadeOut";
  std::string fadeInTriggerName = "fadeIn";

  // The live animator, or null.
  static SceneChangeAnimator* instance();

  // By name or by path ("Game", "assets/scenes/Game.scene.json"); an unknown scene is an
  // error in the log and changes nothing.
  void FadeToScene(const std::string& sceneName) override;
  // Remembers the index and starts the fade-out; the load waits for its end.
  void FadeToScene(int sceneIndex) override;
  // Called by the fade-out's last animation event: loads the remembered scene.
  void OnFadeOutAnimationComplete();
  void OnSceneLoaded(const engine::SceneInfo& scene, engine::LoadSceneMode mode);

 protected:
  void Wake() override;
  void OnDestroy() override;

 private:
  engine::Ref<engine::Animator> _animator;
  int _sceneToLoadIndex = 0;
  bool _listenerSetUp = false;
};

}  // namespace lumenkit::ui
