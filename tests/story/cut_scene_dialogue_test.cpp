#include "story/cut_scene_dialogue.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "combat/player_controller.h"
#include "platform/core/time.h"
#include "platform/ui/ui.h"
#include "story/text_revealer.h"
#include "test_support.h"

namespace {

using engine::Time;
using testing_support::RunFrames;
using Whirlboom::CutScenes::CutSceneDialogue;
using Lines = std::vector<std::string>;

// A box with a line revealer and a continue prompt, and a hero's controller, built in code.
class CutSceneDialogueTest : public ::testing::Test {
 protected:
  CutSceneDialogueTest() {
    engine::Object* root = world.CreateObject("Dialogue");
    box = world.CreateObject("Box", &root->transform);
    box->SetActive(false);
    engine::Object* line = world.CreateObject("Line", &box->transform);
    widget = line->AddComponent<engine::Text>();
    revealer = line->AddComponent<TextRevealer>();
    revealer->text = engine::Ref<engine::Text>(widget);
    revealer->playSound = false;
    engine::Object* prompt = world.CreateObject("Continue", &box->transform);
    button = prompt->AddComponent<engine::Button>();
    controller = world.CreateObject("Hero")->AddComponent<PlayerController>();
    auto d = std::make_unique<CutSceneDialogue>();
    d->textRevealer = engine::Ref<TextRevealer>(revealer);
    d->dialogUI = engine::Ref<engine::Object>(box);
    d->continuePrompt = engine::Ref<engine::Button>(button);
    d->playerController = engine::Ref<PlayerController>(controller);
    dialogue = static_cast<CutSceneDialogue*>(root->AddComponent(std::move(d)));
    dialogue->onDialogsFinished.Add([this] { ++finished; });
    RunFrames(world, 1);
  }
  // What the player does: waits for the line, then taps the prompt.
  void ReadAndContinue() {
    for (int i = 0; i < 600 && revealer->IsRevealing(); ++i) RunFrames(world, 1);
    button->object().SetActive(true);
    button->Click();
  }
  std::string Shown() const { return revealer->OriginalString(); }

  engine::World world;
  engine::Object* box = nullptr;
  engine::Text* widget = nullptr;
  TextRevealer* revealer = nullptr;
  engine::Button* button = nullptr;
  PlayerController* controller = nullptr;
  CutSceneDialogue* dialogue = nullptr;
  int finished = 0;
};

TEST_F(CutSceneDialogueTest, ShowsEachLineInTurnAndFinishesAfterTheLast) {
  dialogue->sayLines({"Oh, what the heck...", "...the world is spinning!"}, false, false, false,
                     false);
  EXPECT_TRUE(dialogue->isPlaying());
  EXPECT_TRUE(box->ActiveSelf());
  EXPECT_EQ(Shown(), "Oh, what the heck...");
  ReadAndContinue();
  EXPECT_FALSE(button->object().ActiveSelf());  // every click hides the prompt
  EXPECT_EQ(Shown(), "...the world is spinning!");
  EXPECT_TRUE(revealer->IsRevealing());  // each line is revealed from its first character
  EXPECT_EQ(finished, 0);
  ReadAndContinue();
  EXPECT_FALSE(dialogue->isPlaying());
  EXPECT_FALSE(box->ActiveSelf());
  EXPECT_EQ(finished, 1);
  button->Click();  // a stray click after the end does not finish it again
  EXPECT_EQ(finished, 1);
}

TEST_F(CutSceneDialogueTest, AOneLineDialogueEndsAtTheFirstClick) {
  dialogue->sayLines({"You asked for it."}, false, false, false, false);
  button->Click();  // even before the line is fully shown
  EXPECT_EQ(finished, 1);
  EXPECT_FALSE(dialogue->isPlaying());
  EXPECT_FALSE(box->ActiveSelf());
  EXPECT_THROW(dialogue->SayNextLine(), std::out_of_range);
}

// The intro chains its steps this way: a listener of the end starts the next dialogue.
TEST_F(CutSceneDialogueTest, AFinishedListenerCanStartTheNextDialogueAtOnce) {
  std::vector<std::string> order;
  struct Step : engine::Component {
    CutSceneDialogue* dialogue = nullptr;
    std::vector<std::string>* order = nullptr;
    void Second() {
      dialogue->onDialogsFinished.Remove(this, &Step::Second);
      order->push_back("second");
      dialogue->sayLines({"Bring it on!"}, false, false, false, false);
      dialogue->onDialogsFinished.Add(this, &Step::Third);
    }
    void Third() {
      dialogue->onDialogsFinished.Remove(this, &Step::Third);
      order->push_back("third");
    }
  };
  auto* step = world.CreateObject("Director")->AddComponent<Step>();
  step->dialogue = dialogue;
  step->order = &order;
  dialogue->sayLines({"Huh, that sound again?"}, false, false, false, false);
  dialogue->onDialogsFinished.Add(step, &Step::Second);
  ReadAndContinue();
  EXPECT_EQ(order, Lines{"second"});  // the step added during the end waits for the next one
  EXPECT_TRUE(dialogue->isPlaying());
  EXPECT_TRUE(box->ActiveSelf());
  EXPECT_EQ(Shown(), "Bring it on!");
  ReadAndContinue();
  EXPECT_EQ(order, (Lines{"second", "third"}));
  EXPECT_EQ(finished, 2);
}

TEST_F(CutSceneDialogueTest, RefusesABusyDialogueAndAnEmptyList) {
  dialogue->sayLines({"Whoa, that was a long night.", "...but it's time to get going."}, true,
                     false, false, false);
  ReadAndContinue();
  try {
    dialogue->sayLines({"Oh, wait."}, false, true, true, true);
    ADD_FAILURE() << "a second dialogue started";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(),
                 "Already playing lines [\"Whoa, that was a long night.\", \"...but it's time to "
                 "get going.\"], cannot play [\"Oh, wait.\"] until finished");
  }
  // The dialogue playing is untouched.
  EXPECT_EQ(Shown(), "...but it's time to get going.");
  EXPECT_EQ(dialogue->currentLineIndex(), 1);
  EXPECT_TRUE(controller->Enabled());
  ReadAndContinue();
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(Time::TimeScale(), 0);  // the refused call's unpause was not taken

  try {
    dialogue->sayLines({}, false, false, false, false);
    ADD_FAILURE() << "an empty dialogue started";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "lines must contain at least one line");
  }
  EXPECT_FALSE(dialogue->isPlaying());
  EXPECT_FALSE(box->ActiveSelf());
}

struct FlagsCase {
  const char* name;
  bool pauseOnStart, unPauseOnEnd, disableOnStart, enableOnEnd;
  float scaleDuring, scaleAfter;
  bool controlsDuring, controlsAfter;
};

void PrintTo(const FlagsCase& c, std::ostream* os) {
  *os << c.name;
}

class DialogueFlags : public CutSceneDialogueTest,
                      public ::testing::WithParamInterface<FlagsCase> {};

TEST_P(DialogueFlags, PauseAndControls) {
  const FlagsCase& c = GetParam();
  Time::SetTimeScale(0.2f);  // as in slow motion
  dialogue->sayLines({"Okay, since I cannot stop from spinning...",
                      "I'll have to time the shot precisely to hit him."},
                     c.pauseOnStart, c.unPauseOnEnd, c.disableOnStart, c.enableOnEnd);
  for (int line = 0; line < 2; ++line) {
    SCOPED_TRACE(testing::Message() << "line " << line);
    RunFrames(world, 20);
    EXPECT_FLOAT_EQ(Time::TimeScale(), c.scaleDuring);
    EXPECT_EQ(controller->Enabled(), c.controlsDuring);
    EXPECT_GT(revealer->EdgePosition(), -2);  // the line appears, also at scale 0
    ReadAndContinue();
  }
  EXPECT_EQ(finished, 1);
  EXPECT_FLOAT_EQ(Time::TimeScale(), c.scaleAfter);
  EXPECT_EQ(controller->Enabled(), c.controlsAfter);
}

INSTANTIATE_TEST_SUITE_P(
    CutSceneDialogue, DialogueFlags,
    ::testing::Values(
        // The intro's way: neither time nor controls touched.
        FlagsCase{"NoFlags", false, false, false, false, 0.2f, 0.2f, true, true},
        FlagsCase{"PauseAndUnpause", true, true, false, false, 0, 1, true, true},
        FlagsCase{"PauseStaysAfterTheEnd", true, false, false, false, 0, 0, true, true},
        // Disabling the controls sets the scale to 1 first; the pause still holds.
        FlagsCase{"PauseWithControlsOff", true, false, true, false, 0, 0, false, false},
        // Enabling the controls at the end sets the scale back to 1.
        FlagsCase{"ControlsBackEndThePause", true, false, true, true, 0, 1, false, true},
        FlagsCase{"ControlsStayOff", false, false, true, false, 1, 1, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A line with nothing to reveal must not stall the dialogue: the prompt relies on the
// revealer finishing.
TEST_F(CutSceneDialogueTest, AnEmptyLineIsShownAtOnce) {
  int revealed = 0;
  revealer->allRevealed.Add([&] { ++revealed; });
  dialogue->sayLines({"Hello?", ""}, false, false, false, false);
  ReadAndContinue();
  EXPECT_EQ(revealed, 2);  // the first line by its reveal, the empty one at once
  EXPECT_EQ(widget->text, "");
  EXPECT_FALSE(revealer->IsRevealing());
  button->Click();
  EXPECT_EQ(finished, 1);
}

}  // namespace
