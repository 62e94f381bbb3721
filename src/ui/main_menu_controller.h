// The main menu's own component: opens the menu on its main panel, starts a run through the
// scene-change fade, and can reset the story so that the intro plays again.
#pragma once

#include "platform/core/component.h"

namespace Whirlboom {

class MainMenuController : public engine::Component {
 public:
  engine::Ref<engine::Object> mainMenu;
  engine::Ref<engine::Object> settingsMenu;
  engine::Ref<engine::Object> aboutMenu;
  engine::Ref<engine::Object> licensesMenu;
  engine::Ref<engine::Object> weaponMenu;

  void StartGame();
  void ResetStoryProgress();

 protected:
  void Wake() override;
};

}  // namespace Whirlboom
