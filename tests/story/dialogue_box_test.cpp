// The shipped dialogue box template: the prompt comes back once a line is revealed, a tap
// routes to the right element, and the tip screen hands the controls back.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <utility>

#include "combat/player_controller.h"
#include "platform/core/input.h"
#include "platform/core/time.h"
#include "platform/data/assets.h"
#include "platform/data/loader.h"
#include "platform/render/components.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_system.h"
#include "story/cut_scene_dialogue.h"
#include "story/text_revealer.h"
#include "story/tip_screen.h"
#include "test_support.h"

namespace {

using engine::Time;
using testing_support::RunFrames;
using Whirlboom::CutScenes::CutSceneDialogue;
using Whirlboom::CutScenes::TipScreen;

// Moves the finger in the input phase of the next frame, before the UI looks at it.
class Finger : public engine::Service {
 public:
  std::function<void()> next;
  void PollInput() override {
    if (next) std::exchange(next, nullptr)();
  }
};

class DialogueBoxTest : public ::testing::Test {
 protected:
  DialogueBoxTest() {
    auto owned = std::make_unique<Finger>();
    finger = owned.get();
    world.AddService(std::move(owned));  // before the UI wakes, so that it feeds the UI first
    engine::Screen::SetSize(540, 960);
    controller = world.CreateObject("Hero")->AddComponent<PlayerController>();
    root = engine::Instantiate(engine::Templates::Get("DialogueBox"));
    dialogue = root->GetComponent<CutSceneDialogue>();
    dialogue->playerController = engine::Ref<PlayerController>(controller);
    box = Find("Box");
    prompt = Find("Box/Continue");
    revealer = Find("Box/Line")->GetComponent<TextRevealer>();
    tip = Find("TipScreen")->GetComponent<TipScreen>();
    tip->playerController = engine::Ref<PlayerController>(controller);
    RunFrames(world, 1);
  }
  ~DialogueBoxTest() override { engine::Templates::Clear(); }
  engine::Object* Find(const std::string& path) {
    engine::Object* o = root;
    std::size_t from = 0;
    while (o && from <= path.size()) {
      std::size_t to = path.find('/', from);
      if (to == std::string::npos) to = path.size();
      engine::Object* next = nullptr;
      for (engine::Transform* c : o->transform.Children())
        if (c->object().Name() == path.substr(from, to - from)) next = &c->object();
      o = next;
      from = to + 1;
    }
    EXPECT_NE(o, nullptr) << path;
    return o;
  }
  // The object a tap in the middle of the box lands on.
  engine::Object* TapTarget() {
    engine::Vec2 corners[4];
    EXPECT_TRUE(engine::UiSystem::Of(world).ScreenCorners(*box, corners));
    const engine::Vec2 centre = (corners[0] + corners[2]) * 0.5f;
    return engine::UiSystem::Of(world).HitTest(centre);
  }
  void Tap() {
    engine::Object* target = TapTarget();
    ASSERT_NE(target, nullptr);
    target->GetComponent<engine::Button>()->Click();
  }

  engine::World world;
  PlayerController* controller = nullptr;
  engine::Object* root = nullptr;
  CutSceneDialogue* dialogue = nullptr;
  engine::Object* box = nullptr;
  engine::Object* prompt = nullptr;
  TextRevealer* revealer = nullptr;
  TipScreen* tip = nullptr;
  Finger* finger = nullptr;
};

TEST_F(DialogueBoxTest, ThePromptComesBackOnceEachLineIsRevealed) {
  EXPECT_FALSE(box->ActiveSelf());
  dialogue->sayLines({"Oh, wait. It's not the world...",
                      "...it's me! Well, I guess I have to stop going to the bar so often."},
                     false, false, false, false);
  EXPECT_TRUE(box->ActiveSelf());
  int frames = 0;
  while (!prompt->ActiveSelf() && frames < 600) {
    RunFrames(world, 1);
    ++frames;
    ASSERT_EQ(prompt->ActiveSelf(), !revealer->IsRevealing()) << "frame " << frames;
  }
  EXPECT_GT(frames, 30);  // it really was revealed, not shown at once
  EXPECT_EQ(TapTarget(), prompt);
  Tap();
  EXPECT_FALSE(prompt->ActiveSelf());
  EXPECT_EQ(revealer->OriginalString(),
            "...it's me! Well, I guess I have to stop going to the bar so often.");
  // A tap on the box while the line appears shows it whole and brings the prompt.
  RunFrames(world, 10);
  EXPECT_EQ(TapTarget(), box);
  Tap();
  EXPECT_FALSE(revealer->IsRevealing());
  EXPECT_TRUE(prompt->ActiveSelf());
  EXPECT_TRUE(dialogue->isPlaying());
  Tap();
  EXPECT_FALSE(dialogue->isPlaying());
  EXPECT_FALSE(box->ActiveSelf());
}

TEST_F(DialogueBoxTest, TheTipScreenWaitsForASecondTapThenHandsTheControlsBack) {
  controller->SetEnabled(false);
  Time::SetTimeScale(0);
  tip->object().SetActive(true);
  engine::Object* hint = Find("TipScreen/Panel/Hint");
  auto* hintText = hint->GetComponent<engine::Text>();
  int closed = 0;
  tip->onClosed.Add([&] { ++closed; });
  tip->Close();          // the tap that ended the dialogue before it must not close it
  RunFrames(world, 45);  // three quarters of a second, while the game stands still
  tip->Close();
  EXPECT_TRUE(tip->object().ActiveSelf());
  EXPECT_FALSE(hint->ActiveSelf());
  RunFrames(world, 4);  // 0.8 s: now a tap counts, and the prompt fades in
  EXPECT_TRUE(hint->ActiveSelf());
  EXPECT_LT(hintText->color.a, 0.5f);
  RunFrames(world, 20);
  EXPECT_GT(hintText->color.a, 0.9f);
  EXPECT_EQ(Time::TimeScale(), 0);
  tip->Close();
  EXPECT_FALSE(tip->object().ActiveSelf());
  EXPECT_TRUE(controller->Enabled());
  EXPECT_EQ(Time::TimeScale(), 1);
  EXPECT_EQ(closed, 1);
  tip->Close();  // hidden: nothing more
  EXPECT_EQ(closed, 1);

  // Shown again: the wait and the fade start over, and time comes back even with the controls
  // left on.
  Time::SetTimeScale(0);
  tip->object().SetActive(true);
  EXPECT_FALSE(hint->ActiveSelf());
  RunFrames(world, 50);
  EXPECT_LT(hintText->color.a, 0.5f);
  tip->Close();
  EXPECT_EQ(Time::TimeScale(), 1);
  EXPECT_EQ(closed, 2);
}

TEST_F(DialogueBoxTest, APressThatBeganBeforeTheTipShowedCannotCloseIt) {
  const engine::Vec2 middle{270, 480};
  auto finger_ = [&](bool down) {
    finger->next = [=] {
      down ? engine::Input::PointerDown(middle) : engine::Input::PointerUp(middle);
    };
    RunFrames(world, 1);
  };
  finger_(true);  // on the arena, with nothing over it yet
  tip->object().SetActive(true);
  RunFrames(world, 90);  // long past the wait
  finger_(false);
  EXPECT_TRUE(tip->object().ActiveSelf());
  // A tap of its own closes it.
  finger_(true);
  finger_(false);
  EXPECT_FALSE(tip->object().ActiveSelf());
}

// The showcase scene in the game binary: the lines, a tap per line, the tip, a tap to close.
TEST(DialogueShowcase, PlaysThroughInAHeadlessRun) {
  const std::string dir = testing_support::MakeTempDir();
  std::ofstream(dir + "/input.txt") << "200 click DialogueBox/Box/Continue\n"
                                       "500 click DialogueBox/Box/Continue\n"
                                       "520 click DialogueBox/TipScreen\n"  // too early
                                       "590 click DialogueBox/TipScreen\n";
  std::string out, err;
  const int code = testing_support::RunGameBinary(
      {"--headless", "--assets", testing_support::FixturePath("story"), "--scene",
       "DialogueShowcase", "--frames", "600", "--input", dir + "/input.txt", "--data-dir", dir},
      &out, &err);
  EXPECT_EQ(code, 0) << err;
  EXPECT_NE(err.find("[info] Dialogue finished"), std::string::npos) << err;
  EXPECT_EQ(err.find("[info] Tip closed"), err.rfind("[info] Tip closed")) << err;
  EXPECT_NE(err.find("[info] Tip closed, time scale 1, controls True"), std::string::npos) << err;
  EXPECT_EQ(err.find("[error]"), std::string::npos) << err;
  EXPECT_EQ(err.find("[warning] TextRevealer"), std::string::npos) << err;
}

}  // namespace
