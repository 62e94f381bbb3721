// Every control of every screen and panel, laid out for the narrowest phone (360 x 640 CSS
// pixels at 3x) and for the tallest (9:21): big enough for a thumb, on the screen, and its text
// readable.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/world.h"
#include "platform/data/loader.h"
#include "platform/render/components.h"
#include "platform/render/view.h"
#include "platform/storage/settings.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_system.h"
#include "test_support.h"

namespace {

using engine::Object;

// Shows the panels of the menu and the screens of the game one at a time, at two phone picture
// sizes, and measures their buttons and texts in picture pixels. For each one the test hides its
// active siblings, runs 60 frames, lets CheckShown go over the world's objects and then puts the
// siblings back. The picture size is shared by the whole process, so SetUp sets it before a scene
// loads and TearDown restores it.
constexpr float kCss = 3;  // pixels per CSS pixel
// Both limits are in picture pixels: a control needs 44 x 3 = 132 a side, and a text needs 14 x 3
// = 42.
constexpr float kMinControl = 44 * kCss;
constexpr float kMinText = 14 * kCss;

struct Screenful {
  const char* scene;
  std::vector<const char*> shown;  // panels and screens to show, each in turn
};

void RunFrames(engine::World& world, int n) {
  for (int i = 0; i < n; ++i) world.RunFrame(1.0f / 60);
}

class ThumbSizedControls : public ::testing::TestWithParam<engine::Vec2> {
 protected:
  void SetUp() override {
    engine::Screen::SetSize(static_cast<int>(GetParam().x), static_cast<int>(GetParam().y));
    engine::Settings::DeleteAll();  // a first launch: the privacy dialog shows too
    // The intro flags have to be written after DeleteAll, which would wipe them.
    engine::Settings::SetInt("WB_IntroPart1Played", 1);
    engine::Settings::SetInt("WB_IntroFinished", 1);
  }
  void TearDown() override {
    engine::Settings::DeleteAll();
    engine::Screen::SetSize(engine::kDefaultPictureWidth, engine::kDefaultPictureHeight);
  }

  // Checks what is on screen now; returns how many buttons it measured.
  int CheckShown(engine::World& world, const std::string& what) {
    const float width = GetParam().x, height = GetParam().y;
    engine::UiSystem& ui = engine::UiSystem::Of(world);
    int buttons = 0;
    for (const auto& o : world.Objects()) {
      if (!o->ActiveInHierarchy()) continue;
      engine::Vec2 c[4];
      const std::string name = what + ": " + o->Path();
      if (auto* b = o->GetComponent<engine::Button>(); b && ui.ScreenCorners(*o, c)) {
        ++buttons;
        // The smallest and largest of the four corners give an upright box, whatever order the
        // corners come in.
        const float x0 = std::min({c[0].x, c[1].x, c[2].x, c[3].x});
        const float x1 = std::max({c[0].x, c[1].x, c[2].x, c[3].x});
        const float y0 = std::min({c[0].y, c[1].y, c[2].y, c[3].y});
        const float y1 = std::max({c[0].y, c[1].y, c[2].y, c[3].y});
        EXPECT_GE(x1 - x0, kMinControl) << name;
        EXPECT_GE(y1 - y0, kMinControl) << name;
        // One pixel of slack on each side keeps rounding in the layout from failing a control that
        // sits right at the edge.
        EXPECT_TRUE(x0 >= -1 && y0 >= -1 && x1 <= width + 1 && y1 <= height + 1)
            << name << " is off the screen: " << x0 << "," << y0 << " to " << x1 << "," << y1;
      }
      // An empty text has nothing to read and is passed over. Font sizes are in canvas units, so
      // the canvas scale turns them into pixels: a size of 28 at scale 1.5 gives 42 and just
      // passes.
      if (auto* t = o->GetComponent<engine::Text>();
          t && !t->text.empty() && ui.ScreenCorners(*o, c))
        EXPECT_GE(t->fontSize * ScaleOf(*o), kMinText) << name << " \"" << t->text << "\"";
    }
    return buttons;
  }

  // A text outside any canvas is measured at its plain font size.
  static float ScaleOf(const Object& o) {
    const auto* canvas = o.GetComponentInParent<engine::Canvas>();
    return canvas ? canvas->ScaleFactor() : 1;
  }
};

TEST_P(ThumbSizedControls, OnEveryScreenAndPanel) {
  const Screenful screens[] = {
      {"MainMenu",
       {"MainMenu/Canvas/Main", "MainMenu/Canvas/Settings", "MainMenu/Canvas/Weapon",
        "MainMenu/Canvas/About", "MainMenu/Canvas/Licences"}},
      {"Game",
       {"HUD", "Screens/PauseScreen", "Screens/ExtraLifeScreen", "Screens/GameOverScreen",
        "Screens/VictoryScreen"}},
  };
  for (const Screenful& s : screens) {
    engine::World world;
    engine::InstallSceneLoading(world);
    ASSERT_TRUE(world.LoadSceneNow(s.scene));
    RunFrames(world, 2);
    for (const char* path : s.shown) {
      SCOPED_TRACE(path);
      Object* shown = world.FindByPath(path);
      ASSERT_NE(shown, nullptr);
      // Its fellow panels (or screens) hide meanwhile, as they do in play.
      std::vector<Object*> hidden;
      // Only siblings that are active now are remembered, so putting them back does not open
      // panels that were hidden to begin with. A panel without a parent hides nothing.
      for (const auto& o : world.Objects())
        if (o.get() != shown && shown->transform.Parent() &&
            o->transform.Parent() == shown->transform.Parent() && o->ActiveSelf()) {
          o->SetActive(false);
          hidden.push_back(o.get());
        }
      shown->SetActive(true);
      RunFrames(world, 60);  // past a screen's pop-in
      // Without a button to measure, the size checks would pass without having looked at anything.
      EXPECT_GT(CheckShown(world, path), 0);
      shown->SetActive(false);
      for (Object* o : hidden) o->SetActive(true);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Phones, ThumbSizedControls,
                         ::testing::Values(engine::Vec2{1080, 1920}, engine::Vec2{1080, 2520}),
                         [](const auto& info) {
                           // Names the case by its height: 2520 is above 2000 and gives Tallest,
                           // 1920 gives Narrowest.
                           return info.param.y > 2000 ? std::string("Tallest")
                                                      : std::string("Narrowest");
                         });

}  // namespace
