/*
 * Checks how SDL events turn into one pointer, back presses, focus changes and a request to quit.
 * Small helpers build the events, PointerRouter::Handle takes them in, and the results are read
 * through static calls on Input, AppFocus, BackKey and Runtime. Because that state can outlast a
 * test, the tests restore the focus and remove their listeners. The conversion of coordinates is
 * checked by itself first and then through the router.
 */
#include "platform/backend/pointer_input.h"

#include <gtest/gtest.h>

#include "platform/core/app_focus.h"
#include "platform/core/back_key.h"
#include "platform/core/input.h"
#include "platform/render/render_fixtures.h"
#include "platform/runtime/runtime.h"

namespace engine {
namespace {

// SDL_Event is a union, so the values must go into the member that belongs to the type: motion for
// movement, button for presses and releases. The button argument has no effect on a motion event.
SDL_Event Mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
  SDL_Event e{};
  e.type = type;
  if (type == SDL_MOUSEMOTION) {
    e.motion.x = x;
    e.motion.y = y;
    e.motion.which = which;
  } else {
    e.button.x = x;
    e.button.y = y;
    e.button.button = button;
    e.button.which = which;
  }
  return e;
}

SDL_Event Key(Uint32 type, SDL_Keycode key, bool repeat = false) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.sym = key;
  e.key.repeat = repeat ? 1 : 0;
  return e;
}

// SDL gives touch positions as fractions of the window from 0 to 1, not as pixels.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

SDL_Event Window(Uint8 what) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = what;
  return e;
}

TEST(PointerMapping, WindowPointsAndTouchesBecomePicturePixels) {
  // A 2x high-DPI window of 600 x 960 points: 1200 x 1920 pixels, the picture 1080 wide
  // with 60-pixel bars left and right.
  PointerMapping m;
  m.windowWidth = 600;
  m.windowHeight = 960;
  m.drawableWidth = 1200;
  m.drawableHeight = 1920;
  m.picture = LetterboxRect(1200, 1920);
  ASSERT_EQ(m.picture, (PixelRect{60, 0, 1080, 1920}));
  // Points are scaled by 1200 / 600 = 2 and then the 60-pixel bar is taken off: x = 30 gives 60 -
  // 60 = 0, and x = 300 gives 600 - 60 = 540.
  EXPECT_EQ(m.FromWindow(30, 0), (Vec2{0, 0}));
  EXPECT_EQ(m.FromWindow(300, 480), (Vec2{540, 960}));
  EXPECT_EQ(m.FromWindow(10, 10), (Vec2{-40, 20}));  // in the bar: outside the picture
  // Touch fractions are scaled by the drawable size: 0.5 * 1200 - 60 is 540 and 0.25 * 1920 is
  // 480. The far corner gives x = 1140, beyond the 1080 of the picture, so positions in the bars
  // are not clamped.
  EXPECT_EQ(m.FromTouch(0.5f, 0.25f), (Vec2{540, 480}));
  EXPECT_EQ(m.FromTouch(1, 1), (Vec2{1140, 1920}));
}

struct Step {
  SDL_Event event;
  bool down, pressed, released;  // the pointer after the event (flags since the last frame)
};

// Sends the events through a new router, one to a frame. BeginFrame comes before each event, so
// the pressed and released flags show what that event alone did, while down carries over from
// earlier steps.
void Replay(const char* name, std::vector<Step> steps) {
  SCOPED_TRACE(name);
  World world;
  PointerRouter router;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(::testing::Message() << "step " << i);
    Input::BeginFrame();
    router.Handle(steps[i].event);
    const PointerState& s = Input::Raw();
    EXPECT_EQ(s.down, steps[i].down);
    EXPECT_EQ(s.pressedThisFrame, steps[i].pressed);
    EXPECT_EQ(s.releasedThisFrame, steps[i].released);
  }
}

TEST(PointerRouter, MouseTouchAndSpaceActAsOnePointer) {
  Replay("left button", {{Mouse(SDL_MOUSEBUTTONDOWN, 5, 5), true, true, false},
                         {Mouse(SDL_MOUSEMOTION, 9, 9), true, false, false},
                         {Mouse(SDL_MOUSEBUTTONUP, 9, 9), false, false, true}});
  Replay("other buttons do nothing",
         {{Mouse(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_BUTTON_RIGHT), false, false, false}});
  Replay("space, with key repeat ignored",
         {{Key(SDL_KEYDOWN, SDLK_SPACE), true, true, false},
          {Key(SDL_KEYDOWN, SDLK_SPACE, true), true, false, false},
          {Key(SDL_KEYUP, SDLK_SPACE), false, false, true}});
  Replay("held by two sources: up only when both let go",
         {{Mouse(SDL_MOUSEBUTTONDOWN, 5, 5), true, true, false},
          {Key(SDL_KEYDOWN, SDLK_SPACE), true, false, false},
          {Mouse(SDL_MOUSEBUTTONUP, 5, 5), true, false, false},
          {Key(SDL_KEYUP, SDLK_SPACE), false, false, true}});
  // A second finger neither moves the press nor inherits it. Once the first finger has lifted, the
  // next touch counts again, even with the id that was ignored before.
  Replay("only the first finger counts",
         {{Finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f), true, true, false},
          {Finger(SDL_FINGERDOWN, 2, 0.1f, 0.1f), true, false, false},
          {Finger(SDL_FINGERUP, 2, 0.1f, 0.1f), true, false, false},
          {Finger(SDL_FINGERUP, 1, 0.5f, 0.5f), false, false, true},
          {Finger(SDL_FINGERDOWN, 2, 0.2f, 0.2f), true, true, false}});
  // SDL can make mouse events out of touches and marks them with SDL_TOUCH_MOUSEID. If the marked
  // button-up were obeyed, it would end a press that the finger still holds.
  Replay("mouse events made from touches are not counted twice",
         {{Finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f), true, true, false},
          {Mouse(SDL_MOUSEBUTTONUP, 5, 5, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID), true, false, false},
          {Finger(SDL_FINGERUP, 1, 0.5f, 0.5f), false, false, true}});
  // The key-up that arrives after the focus was lost must not report a second release.
  Replay("losing focus lets go", {{Key(SDL_KEYDOWN, SDLK_SPACE), true, true, false},
                                  {Window(SDL_WINDOWEVENT_FOCUS_LOST), false, false, true},
                                  {Key(SDL_KEYUP, SDLK_SPACE), false, false, false}});
  // The last replay left the window without focus, so this puts it back for the tests that follow.
  AppFocus::Set(true);
}

TEST(PointerRouter, WindowFocusAndTheBackgroundReachAppFocus) {
  World world;
  PointerRouter router;
  SDL_Event background{}, foreground{};
  background.type = SDL_APP_WILLENTERBACKGROUND;
  foreground.type = SDL_APP_DIDENTERFOREGROUND;
  // Window focus and foreground are separate flags, and an event may change only its own. In the
  // third step the window has the focus back while the application is still in the background.
  struct Step {
    SDL_Event event;
    bool focused, inForeground;
  } steps[] = {
      {Window(SDL_WINDOWEVENT_FOCUS_LOST), false, true},
      {background, false, false},
      {Window(SDL_WINDOWEVENT_FOCUS_GAINED), true, false},
      {foreground, true, true},
  };
  for (const Step& s : steps) {
    router.Handle(s.event);
    EXPECT_EQ(AppFocus::WindowFocused(), s.focused) << s.event.type;
    EXPECT_EQ(AppFocus::InForeground(), s.inForeground) << s.event.type;
  }
}

TEST(PointerRouter, PositionsAreInPicturePixels) {
  World world;
  PointerRouter router;
  PointerMapping m;
  m.windowWidth = 270;
  m.windowHeight = 480;
  m.drawableWidth = 540;
  m.drawableHeight = 960;
  m.picture = LetterboxRect(540, 960);
  router.SetMapping(m);
  router.Handle(Mouse(SDL_MOUSEMOTION, 100, 200));
  // The window is 270 points wide and the drawable 540 pixels, so positions double. The picture
  // fills the drawable without bars, and its pixels are those of the drawable: (100, 200) becomes
  // (200, 400).
  EXPECT_EQ(Input::PointerPosition(), (Vec2{200, 400}));
  router.Handle(Key(SDL_KEYDOWN, SDLK_SPACE));  // the space bar presses where the mouse is
  EXPECT_EQ(Input::PointerPosition(), (Vec2{200, 400}));
  router.Handle(Finger(SDL_FINGERMOTION, 3, 0.1f, 0.1f));  // no finger down: ignored
  EXPECT_EQ(Input::PointerPosition(), (Vec2{200, 400}));
  router.Handle(Finger(SDL_FINGERDOWN, 3, 0.25f, 0.5f));
  EXPECT_EQ(Input::PointerPosition(), (Vec2{135, 480}));
}

TEST(PointerRouter, BackGoesToTheGameWhereItListensAndFocusChangesAreReported) {
  World world;
  PointerRouter router;
  AppFocus::Set(true);
  std::vector<bool> focus;
  const ListenerId focusId = AppFocus::Changed().Add([&](bool f) { focus.push_back(f); });
  int backs = 0;
  // With a listener present, Escape and the Android back key go to the game and do not ask to
  // quit. Without one, Escape quits, as the last test shows.
  const ListenerId backId = BackKey::Pressed().Add([&] { ++backs; });
  for (SDL_Keycode key : {SDLK_ESCAPE, SDLK_AC_BACK}) {
    router.Handle(Key(SDL_KEYDOWN, key));
    router.Handle(Key(SDL_KEYDOWN, key, true));  // held: no repeats
    router.Handle(Key(SDL_KEYUP, key));
  }
  EXPECT_EQ(backs, 2);
  EXPECT_FALSE(Runtime::QuitRequested()) << "the game had it";
  for (Uint8 what :
       {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_FOCUS_GAINED})
    router.Handle(Window(what));
  SDL_Event background{};
  background.type = SDL_APP_WILLENTERBACKGROUND;
  router.Handle(background);
  SDL_Event foreground{};
  foreground.type = SDL_APP_DIDENTERFOREGROUND;
  router.Handle(foreground);
  // Five events give four reports: minimizing a window that has already lost the focus changes
  // nothing.
  EXPECT_EQ(focus, (std::vector<bool>{false, true, false, true})) << "changes only";
  EXPECT_TRUE(AppFocus::HasFocus());
  // The listeners hold references to local variables, so they must be gone before the test
  // returns, or a later raise would write to dead memory.
  AppFocus::Changed().Remove(focusId);
  BackKey::Pressed().Remove(backId);
}

TEST(PointerRouter, CloseAndEscapeAskToQuit) {
  render_test::FixtureAssets assets;
  for (SDL_Event e :
       {Key(SDL_KEYDOWN, SDLK_ESCAPE), Window(SDL_WINDOWEVENT_CLOSE), SDL_Event{SDL_QUIT}}) {
    RunOptions options;
    options.headless = true;
    options.scene = "RenderOrder";
    options.dataDir = ::testing::TempDir();
    Runtime runtime(options);
    ASSERT_EQ(runtime.Start(), 0);  // clears any earlier request
    ASSERT_FALSE(Runtime::QuitRequested());
    PointerRouter router;
    // An ordinary key must leave the request unset, so that the one seen below can only come from
    // the event under test.
    router.Handle(Key(SDL_KEYDOWN, SDLK_a));
    EXPECT_FALSE(Runtime::QuitRequested());
    router.Handle(e);
    EXPECT_TRUE(Runtime::QuitRequested()) << e.type;
    // After a quit request Frame returns false.
    EXPECT_FALSE(runtime.Frame());
  }
}

}  // namespace
}  // namespace engine
