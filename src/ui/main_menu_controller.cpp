/*
 * Opens the menu on one panel and answers two calls that scene data can bind by name. Wake sets
 * the active state of all five panels, so it does not matter which ones the scene was saved with.
 * StartGame only asks the scene-change fader for the scene, and ResetStoryProgress only writes
 * stored flags.
 */
#include "ui/main_menu_controller.h"

#include "platform/core/log.h"
#include "platform/data/reflect.h"
#include "prefs/player_preferences.h"
#include "ui/scene_change_animator.h"

namespace Whirlboom {
namespace {

void SetActive(const engine::Ref<engine::Object>& o, bool active) {
  if (engine::Object* p = o.get()) p->SetActive(active);
}

}  // namespace

void MainMenuController::Wake() {
  // Also when the player comes back from the arena: always the main panel first.
  SetActive(mainMenu, true);
  SetActive(settingsMenu, false);
  SetActive(weaponMenu, false);
  SetActive(aboutMenu, false);
  SetActive(licensesMenu, false);
}

void MainMenuController::StartGame() {
  // The instance exists once a SceneChangeAnimator has woken, in this scene or an earlier one;
  // without it the call just logs.
  if (auto* fader = lumenkit::ui::SceneChangeAnimator::instance())
    fader->FadeToScene(std::string("Game"));
  else
    engine::Log::Error("No scene-change animator to start the game with");
}

void MainMenuController::ResetStoryProgress() {
  Storage::PlayerPreferences::SetIntroFinished(false);
  Storage::PlayerPreferences::SetIntroPart1Played(false);
}

WB_REGISTER_COMPONENT(MainMenuController, "MainMenuController") {
  t.WB_FIELD(mainMenu)
      .WB_FIELD(settingsMenu)
      .WB_FIELD(aboutMenu)
      .WB_FIELD(licensesMenu)
      .WB_FIELD(weaponMenu)
      .Op("StartGame", &MainMenuController::StartGame)
      .Op("ResetStoryProgress", &MainMenuController::ResetStoryProgress);
}

}  // namespace Whirlboom
