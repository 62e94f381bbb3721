/*
 * Checks that the main menu opens on the right panel and that starting the game changes the scene.
 * Build assigns the panels while the root is inactive, so the controller wakes with its references
 * set. Starting the game depends on a scene-change animator: one test loads a fixture scene for
 * the fade and steps frames until the change is over, another leaves it out and expects an error.
 */
#include "ui/main_menu_controller.h"

#include <gtest/gtest.h>

#include "platform/data/loader.h"
#include "platform/storage/settings.h"
#include "prefs/player_preferences.h"
#include "test_support.h"
#include "ui/scene_change_animator.h"

namespace {

using testing_support::LogCapture;
using testing_support::RunFrames;
using Whirlboom::MainMenuController;
using Whirlboom::Storage::PlayerPreferences;

class MainMenuTest : public ::testing::Test {
 protected:
  void SetUp() override { engine::Settings::SetFolder(""); }
  void TearDown() override { engine::Settings::SetFolder(""); }
  // A menu whose panels are all shown except the main one, as a careless edit might leave it.
  MainMenuController* Build() {
    engine::Object* root = world.CreateObject("MainMenu");
    root->SetActive(false);
    auto* menu = root->AddComponent<MainMenuController>();
    // Pairs each panel field with a name and a starting state. Those states are the reverse of
    // what the menu should show, so the controller has to change all five.
    for (auto [field, name, active] :
         {std::tuple{&MainMenuController::mainMenu, "Main", false},
          std::tuple{&MainMenuController::settingsMenu, "Settings", true},
          std::tuple{&MainMenuController::aboutMenu, "About", true},
          std::tuple{&MainMenuController::licensesMenu, "Licences", true},
          std::tuple{&MainMenuController::weaponMenu, "Weapon", true}}) {
      engine::Object* panel = world.CreateObject(name, &root->transform);
      panel->SetActive(active);
      menu->*field = engine::Ref<engine::Object>(panel);
    }
    root->SetActive(true);
    return menu;
  }
  engine::World world;
};

// No frame is run, so the panels must already be right when the root is activated.
TEST_F(MainMenuTest, TheMenuAlwaysOpensOnItsMainPanel) {
  MainMenuController* menu = Build();
  EXPECT_TRUE(menu->mainMenu->ActiveSelf());
  EXPECT_FALSE(menu->settingsMenu->ActiveSelf());
  EXPECT_FALSE(menu->aboutMenu->ActiveSelf());
  EXPECT_FALSE(menu->licensesMenu->ActiveSelf());
  EXPECT_FALSE(menu->weaponMenu->ActiveSelf());
}

TEST_F(MainMenuTest, ResettingTheStoryThenStartingFadesToTheArenaWithBothFlagsCleared) {
  testing_support::FixtureAssets assets;
  // The order gives the build index: FadeA is 0 and Game is 1, which is checked after the change.
  world.SetBuildList({"FadeA", "Game"});
  // A small stand-in for the arena, so that only the scene change is under test.
  world.SetSceneBuilder([](const std::string& name, engine::ObjectTree* out, std::string* error) {
    return engine::BuildSceneByName(name == "Game" ? "FadeB" : name, out, error);
  });
  ASSERT_TRUE(world.LoadSceneNow("FadeA"));
  // Both flags start as true, so the zeros read at the end can come just from the reset.
  PlayerPreferences::SetIntroFinished(true);
  PlayerPreferences::SetIntroPart1Played(true);
  MainMenuController* menu = Build();
  RunFrames(world, 60);
  menu->ResetStoryProgress();
  menu->StartGame();
  // Sixty frames of 1/60 s give the fade one second to finish and load the scene.
  RunFrames(world, 60);
  EXPECT_EQ(world.ActiveScene().name, "Game");
  EXPECT_EQ(world.ActiveScene().buildIndex, 1);
  EXPECT_EQ(engine::Settings::GetInt(PlayerPreferences::IntroFinishedKey), 0);
  EXPECT_EQ(engine::Settings::GetInt(PlayerPreferences::IntroPart1PlayedKey), 0);
}

// No scene was loaded, so the world holds the menu but no animator.
TEST_F(MainMenuTest, StartingWithoutTheFadeIsAnError) {
  LogCapture log;
  Build()->StartGame();
  EXPECT_TRUE(log.Has("[error] No scene-change animator to start the game with"));
}

}  // namespace
