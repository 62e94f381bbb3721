/*
 * Drives buttons with pointer events placed at chosen frames and checks who gets a press: the
 * button, an element above it or the game. One fixture builds a canvas with one button in code and
 * counts the pointer states the game sees; the other loads a scene whose button has its calls
 * bound in data to a recording component. Events wait in pointer->at under a frame number, which
 * goes on counting across several Run calls, so an event must be set before its frame comes.
 */
#include <stdexcept>

#include "platform/data/loader.h"
#include "platform/data/reflect.h"
#include "platform/input/input_script.h"
#include "ui_test_support.h"

namespace engine::uitest {

// Receives the calls bound to buttons in data.
class UiTestCounter : public Component {
 public:
  int total = 0;
  std::vector<std::string> calls;
  void Add(int n) {
    total += n;
    calls.push_back("Add");
  }
  void Record(std::string what) { calls.push_back("Record:" + what); }
};

// The scene's button reaches these methods by the names given here, so they must match the names
// written in the data.
WB_REGISTER_COMPONENT(UiTestCounter, "UiTestCounter") {
  t.Op("Add", &UiTestCounter::Add).Op("Record", &UiTestCounter::Record);
}

namespace {

// What the game's pointer shows, frame by frame.
class GamePointerWatcher : public Component {
 public:
  int pressed = 0, heldFrames = 0, released = 0;

 protected:
  void Update() override {
    pressed += Input::PointerPressed();
    heldFrames += Input::PointerHeld();
    released += Input::PointerReleased();
  }
};

constexpr Vec2 kOnButton{270, 480};  // the button covers x 170..370, y 430..530 on screen
constexpr Vec2 kBeside{100, 100};

class UiButtons : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    game = world.CreateObject("Game")->AddComponent<GamePointerWatcher>();
    canvas = MakeCanvas();
    buttonObject = MakeBox(canvas, "Play", {270, 480}, {200, 100});
    image = buttonObject->AddComponent<Image>();
    button = buttonObject->AddComponent<Button>();
    button->clicked.Add([this] { ++clicks; });
  }
  void Run(int frames) {
    for (int i = 0; i < frames; ++i) Frame();
  }

  GamePointerWatcher* game = nullptr;
  Object* canvas = nullptr;
  Object* buttonObject = nullptr;
  Image* image = nullptr;
  Button* button = nullptr;
  int clicks = 0;
};

// One gesture: pressed at one point, moved to another and released there. gameSeesIt tells whether
// the game gets the whole gesture or nothing of it.
struct PressCase {
  const char* name;
  Vec2 press, release;
  bool interactable;
  int clicks;
  bool gameSeesIt;
};

class UiButtonPresses : public UiButtons, public ::testing::WithParamInterface<PressCase> {};

TEST_P(UiButtonPresses, PressesOnAButtonNeverReachTheGame) {
  const PressCase& c = GetParam();
  button->interactable = c.interactable;
  pointer->at[2] = [&] { Input::PointerDown(c.press); };
  pointer->at[3] = [&] { Input::PointerMove(c.release); };
  pointer->at[4] = [&] { Input::PointerUp(c.release); };
  Run(5);
  EXPECT_EQ(clicks, c.clicks);
  EXPECT_EQ(game->pressed, c.gameSeesIt ? 1 : 0);
  // Held in frames 2 and 3: the frame of the press counts, the frame of the release does not.
  EXPECT_EQ(game->heldFrames, c.gameSeesIt ? 2 : 0);
  EXPECT_EQ(game->released, c.gameSeesIt ? 1 : 0);
}

// The place of the press decides who owns the gesture until the release. Dragged off the button,
// it gives no click and still stays hidden from the game; dragged onto it from beside, it remains
// the game's. A button that is not interactable takes nothing, so the game gets the press.
INSTANTIATE_TEST_SUITE_P(
    Ui, UiButtonPresses,
    ::testing::Values(PressCase{"OnTheButton", kOnButton, kOnButton, true, 1, false},
                      PressCase{"BesideIt", kBeside, kBeside, true, 0, true},
                      PressCase{"DraggedOffBeforeRelease", kOnButton, kBeside, true, 0, false},
                      PressCase{"DraggedOntoIt", kBeside, kOnButton, true, 0, true},
                      PressCase{"NotInteractable", kOnButton, kOnButton, false, 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UiButtons, APressAndReleaseWithinOneFrameIsStillOnlyAClick) {
  pointer->at[2] = [] {
    Input::PointerDown(kOnButton);
    Input::PointerUp(kOnButton);
  };
  // A press on the button ends and a new one begins beside it in the same frame: only one
  // position is known, so the release counts as beside (no click) and the new press is the
  // game's.
  pointer->at[4] = [] { Input::PointerDown(kOnButton); };
  pointer->at[5] = [] {
    Input::PointerUp(kOnButton);
    Input::PointerDown(kBeside);
  };
  Run(6);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(game->pressed, 1);  // only the press beside
  EXPECT_EQ(game->released, 0);
  // The press beside is held in frames 5 and 6 and is still down when the run ends, which is why
  // nothing was released.
  EXPECT_EQ(game->heldFrames, 2);
}

TEST_F(UiButtons, TopmostElementTakesThePress) {
  // An icon on the button with raycastTarget passes its presses to the button.
  Object* icon = MakeRect(buttonObject, "Icon", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  icon->AddComponent<Image>()->raycastTarget = true;
  EXPECT_EQ(Ui().HitTest(kOnButton), icon);
  // A later sibling covering it: a plain picture lets presses through, a raycast target does
  // not.
  Object* overlay = MakeBox(canvas, "Overlay", {270, 480}, {540, 960});
  Image* shade = overlay->AddComponent<Image>();
  EXPECT_EQ(Ui().HitTest(kOnButton), icon);
  // The overlay spans 540 x 960 around (270, 480), so it covers this point too, yet a plain
  // picture is no hit.
  EXPECT_EQ(Ui().HitTest(kBeside), nullptr);

  pointer->at[2] = [] { Input::PointerDown(kOnButton); };
  pointer->at[3] = [] { Input::PointerUp(kOnButton); };
  Run(3);
  EXPECT_EQ(clicks, 1);

  shade->raycastTarget = true;
  EXPECT_EQ(Ui().HitTest(kOnButton), overlay);
  // Three frames have run, so the next four are 4 to 7 and these events fall inside them.
  pointer->at[5] = [] { Input::PointerDown(kOnButton); };
  pointer->at[6] = [] { Input::PointerUp(kOnButton); };
  Run(4);
  EXPECT_EQ(clicks, 1);  // blocked by the overlay
  EXPECT_EQ(game->pressed + game->released, 0);

  // A canvas sorted on top wins over an earlier one.
  overlay->SetActive(false);
  // With the overlay off, the icon is the hit on the first canvas again, so the dialog has to win
  // over a live target.
  Object* popup = MakeCanvas("Popup");
  popup->GetComponent<Canvas>()->sortOrder = 1;
  Object* dialog = MakeBox(popup, "Dialog", {270, 480}, {50, 50});
  dialog->AddComponent<Button>();
  EXPECT_EQ(Ui().HitTest(kOnButton), dialog);
}

TEST_F(UiButtons, PressedColourShowsWhileHeldOverTheButton) {
  button->pressedColor = Color(0.5f, 0.5f, 0.5f, 1);
  image->color = Color(1, 0.5f, 1, 1);
  auto shown = [&] { return Collect().at(0).color; };
  EXPECT_EQ(shown(), Color(1, 0.5f, 1, 1));
  pointer->at[2] = [] { Input::PointerDown(kOnButton); };
  pointer->at[3] = [] { Input::PointerMove(kBeside); };
  pointer->at[4] = [] { Input::PointerMove(kOnButton); };
  pointer->at[5] = [] { Input::PointerUp(kOnButton); };
  Run(2);
  EXPECT_TRUE(button->IsPressed());
  // Multiplied channel by channel: 1 x 0.5 = 0.5, 0.5 x 0.5 = 0.25, 1 x 0.5 = 0.5, and alpha stays
  // 1.
  EXPECT_EQ(shown(), Color(0.5f, 0.25f, 0.5f, 1));  // tints the image, keeps its own colour
  EXPECT_EQ(image->color, Color(1, 0.5f, 1, 1));
  // Frame 3 moves off the button and frame 4 back onto it. The pointer stays down meanwhile, so
  // the pressed state follows where it is, and the release in frame 5 still clicks.
  Run(1);
  EXPECT_FALSE(button->IsPressed());
  Run(1);
  EXPECT_TRUE(button->IsPressed());
  Run(1);
  EXPECT_FALSE(button->IsPressed());
  EXPECT_EQ(clicks, 1);
  button->interactable = false;
  EXPECT_EQ(shown(), image->color * button->disabledColor);
}

TEST_F(UiButtons, AThrowingListenerIsLoggedAndTheFrameGoesOn) {
  button->clicked.Add([] { throw std::runtime_error("boom"); });
  pointer->at[2] = [] { Input::PointerDown(kOnButton); };
  pointer->at[3] = [] { Input::PointerUp(kOnButton); };
  // Runs one frame past the release; an exception that escaped the click would fail the test here.
  Run(4);
  EXPECT_EQ(clicks, 1);
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_NE(logged[0].find("boom"), std::string::npos) << logged[0];
  EXPECT_NE(logged[0].find("Canvas/Play"), std::string::npos) << logged[0];
}

class UiScene : public UiTest {
 protected:
  void Load() {
    ObjectTree tree;
    std::string error;
    ASSERT_TRUE(LoadSceneFile(WB_FIXTURE_DIR "/ui/scenes/UiTestButtons.scene.json", &tree, &error))
        << error;
    // The tree is handed over by move. counter and play are looked up afterwards because they
    // point into the new scene, so a test must call Load before it uses either.
    world.ReplaceScene(std::move(tree), SceneInfo{"UiTestButtons", -1});
    counter = world.FindByPath("Counter")->GetComponent<UiTestCounter>();
    play = world.FindByPath("Canvas/Play")->GetComponent<Button>();
  }
  UiTestCounter* counter = nullptr;
  Button* play = nullptr;
};

TEST_F(UiScene, ClicksCallTheOperationsBoundInDataThenTheListeners) {
  Load();
  play->clicked.Add([this] { counter->calls.push_back("listener"); });
  play->Click();
  // One click makes the sum 2, so the data binds Add with the argument 2.
  EXPECT_EQ(counter->total, 2);
  EXPECT_EQ(counter->calls, (std::vector<std::string>{"Add", "Record:data", "listener"}));
  play->interactable = false;
  play->Click();
  EXPECT_EQ(counter->total, 2);
}

TEST_F(UiScene, ScriptedClicksAndPointerPressesReachTheSameButton) {
  std::vector<ScriptEvent> events;
  std::string error;
  ASSERT_TRUE(ParseInputScript("2 click Canvas/Play\n", "clicks.txt", &events, &error)) << error;
  // The service is added before the scene is loaded and outlives ReplaceScene; the script then
  // finds the new scene's button by its path.
  world.AddService(std::make_unique<ScriptedInput>(std::move(events)));
  Load();
  // The button sits 100 up from the bottom centre, 200 x 80: on screen x 170..370, y 780..860.
  pointer->at[4] = [] { Input::PointerDown({200, 800}); };
  pointer->at[5] = [] { Input::PointerUp({200, 800}); };
  for (int i = 0; i < 6; ++i) Frame();
  EXPECT_EQ(counter->total, 4);
}

// In the count of drawn quads at the end, the label's 8 are 4 letters with an outline and a glyph
// each.
TEST_F(UiScene, EveryFieldLoadsFromData) {
  Load();
  const Canvas* canvas = world.FindByPath("Canvas")->GetComponent<Canvas>();
  EXPECT_EQ(canvas->matchWidthOrHeight, 1);
  EXPECT_EQ(canvas->sortOrder, 2);
  EXPECT_EQ(canvas->pixelScale, 4);
  const Object* playObject = world.FindByPath("Canvas/Play");
  const UIRect* rect = playObject->GetComponent<UIRect>();
  EXPECT_EQ(rect->anchorMin, Vec2(0.5f, 0));
  EXPECT_EQ(rect->pivot, Vec2(0.5f, 0));
  EXPECT_EQ(rect->anchoredPosition, Vec2(0, 100));
  EXPECT_EQ(rect->sizeDelta, Vec2(200, 80));
  const Image* frame = playObject->GetComponent<Image>();
  EXPECT_EQ(frame->sprite, Sprites::Find("uitest_frame"));
  EXPECT_EQ(frame->imageType, ImageType::Sliced);
  EXPECT_EQ(play->pressedColor, Color::FromRGBA(0x808080FF));
  EXPECT_EQ(play->disabledColor, Color::FromRGBA(0x40404080));
  const Text* label = world.FindByPath("Canvas/Play/Label")->GetComponent<Text>();
  EXPECT_EQ(label->alignment, TextAlignment::MiddleCenter);
  EXPECT_EQ(label->effect, TextEffect::Outline);
  EXPECT_FALSE(label->wrap);
  EXPECT_EQ(label->fontSize, 24);
  const Image* cooldown = world.FindByPath("Canvas/Cooldown")->GetComponent<Image>();
  EXPECT_EQ(cooldown->imageType, ImageType::Filled);
  EXPECT_EQ(cooldown->fillMethod, FillMethod::Radial360);
  EXPECT_FLOAT_EQ(cooldown->fillAmount, 0.25f);
  EXPECT_TRUE(cooldown->preserveAspect);
  EXPECT_TRUE(cooldown->raycastTarget);
  // Drawn: 9 frame pieces, the label's outlines and glyphs ("PLAY"), one quarter of the fill.
  EXPECT_EQ(Collect().size(), 9u + 8u + 1u);
  // The message is evaluated only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(logged.empty()) << logged.front();
}

TEST_F(UiScene, ShowcaseLoadsAndDrawsWithTheShippedFont) {
  ObjectTree tree;
  std::string error;
  ASSERT_TRUE(LoadSceneFile(WB_FIXTURE_DIR "/ui/scenes/UiTestShowcase.scene.json", &tree, &error))
      << error;
  world.ReplaceScene(std::move(tree), SceneInfo{"UiTestShowcase", -1});
  // The first two sizes share the 9:16 shape and differ in scale alone; 720 x 1600 is taller, at
  // 9:20, and so tries the layout in another shape.
  for (auto [w, h] : {std::pair{540, 960}, std::pair{1080, 1920}, std::pair{720, 1600}}) {
    Screen::SetSize(w, h);
    auto quads = Collect();
    // Guards the loop below, which would pass if nothing were drawn.
    EXPECT_GT(quads.size(), 100u);
    for (const ScreenQuad& q : quads)
      for (Vec2 p : q.corners)
        EXPECT_TRUE(p.x >= -1 && p.y >= -1 && p.x <= w + 1 && p.y <= h + 1)
            << w << "x" << h << ": " << p.x << "," << p.y;
  }
  EXPECT_TRUE(logged.empty()) << logged.front();
}

}  // namespace
}  // namespace engine::uitest
