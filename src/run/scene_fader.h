// How the run leaves its scene: the live fader (the menus' scene-change animator) fades the
// screen out, loads the scene and fades it in. The run owns this face so that it needs
// nothing from the menus.
#pragma once

#include <string>

#include "platform/core/component.h"

namespace Whirlboom {

class SceneFader : public engine::Component {
 public:
  // The live fader, or null.
  static SceneFader* instance();

  // By name or by path; an unknown scene is an error in the log and changes nothing.
  virtual void FadeToScene(const std::string& sceneName) = 0;
  virtual void FadeToScene(int sceneIndex) = 0;

 protected:
  // Makes `fader` the live one (null: none).
  static void SetInstance(SceneFader* fader);
};

}  // namespace Whirlboom
