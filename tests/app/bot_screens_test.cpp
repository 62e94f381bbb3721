#include <gtest/gtest.h>

#include <memory>

#include "app/bot.h"
#include "platform/ui/ui.h"
#include "test_support.h"

namespace {

using testing_support::RunFrames;

// The pause screen's Resume button as the bot knows it, alone in the world; it closes when
// clicked, like the real screen.
struct PauseScreen {
  engine::Object* root = nullptr;
  int clicks = 0;
};

void Show(engine::World& world, PauseScreen* screen) {
  screen->root = world.CreateObject("Screens");
  engine::Object* pause = world.CreateObject("PauseScreen", &screen->root->transform);
  engine::Object* panel = world.CreateObject("Panel", &pause->transform);
  engine::Object* resume = world.CreateObject("Resume", &panel->transform);
  auto* button = resume->AddComponent<engine::Button>();
  button->clicked.Add([screen, pause] {
    ++screen->clicks;
    pause->SetActive(false);
  });
}

// The bot keeps the objects it found by path from frame to frame and looks for missing ones
// only now and then: a screen that turns up late, or is built anew after the old one went
// (a scene change), still gets its click within a person's moment.
TEST(BotScreens, AScreenThatTurnsUpLaterOrIsBuiltAnewIsStillClicked) {
  engine::World world;
  world.AddService(std::make_unique<app::Bot>());
  RunFrames(world, 100);  // nothing to click: it has looked and found nothing

  PauseScreen first;
  Show(world, &first);
  // It looks a moment at a screen before it presses (40 frames), and notices it within a few.
  RunFrames(world, 60);
  EXPECT_EQ(first.clicks, 1);

  world.Destroy(first.root);
  RunFrames(world, 100);  // after a click it waits for the screens to change
  PauseScreen second;
  Show(world, &second);
  RunFrames(world, 60);
  EXPECT_EQ(first.clicks, 1);
  EXPECT_EQ(second.clicks, 1);
}

}  // namespace
