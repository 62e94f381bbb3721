/*
 * Checks an icon toggle and the binder that keeps its state in a stored setting. Build wires both
 * while they are inactive and then activates them, after which a test runs a frame so that the
 * binder applies the stored value. From then on a click travels from the button through the toggle
 * to its on or off event and into the settings. The two counters record those events, which is how
 * the tests tell a real change from a write that repeats the current state.
 */
#include "ui/icon_toggle.h"

#include <gtest/gtest.h>

#include <optional>

#include "platform/storage/settings.h"
#include "test_support.h"
#include "ui/sync_icon_toggle_with_player_prefs.h"

namespace {

using _local::Scripts::SyncIconToggleWithPlayerPrefs;
using lumenkit::ui::IconToggle;
using testing_support::LogCapture;
using testing_support::RunFrames;

constexpr const char* kKey = "Setting_Music";

// A toggle button with its two icons, and a binder on another object (as in the menu, where
// it stays active while the toggle's panel is hidden).
class IconToggleTest : public ::testing::Test {
 protected:
  void SetUp() override { engine::Settings::SetFolder(""); }
  void TearDown() override { engine::Settings::SetFolder(""); }

  void Build(bool defaultValue, bool panelActive = true) {
    panel = world.CreateObject("Panel");
    // Kept inactive during the wiring, so that the toggle wakes with its button, images and
    // listeners in place.
    panel->SetActive(false);
    engine::Object* b = world.CreateObject("Music", &panel->transform);
    button = b->AddComponent<engine::Button>();
    on = world.CreateObject("On", &b->transform)->AddComponent<engine::Image>();
    off = world.CreateObject("Off", &b->transform)->AddComponent<engine::Image>();
    toggle = b->AddComponent<IconToggle>();
    toggle->togglingButton = engine::Ref<engine::Button>(button);
    toggle->enabledImage = engine::Ref<engine::Image>(on);
    toggle->disabledImage = engine::Ref<engine::Image>(off);
    // Counting starts before activation, so events raised while the binder applies the stored
    // state are included.
    toggle->onToggledOn.Add([this] { ++ons; });
    toggle->onToggledOff.Add([this] { ++offs; });
    engine::Object* prefs = world.CreateObject("Preferences");
    // The binder needs its toggle, key and default before it wakes, so its object is switched on
    // last.
    prefs->SetActive(false);
    binder = prefs->AddComponent<SyncIconToggleWithPlayerPrefs>();
    binder->toggleToSync = engine::Ref<IconToggle>(toggle);
    binder->playerPrefName = kKey;
    binder->defaultValue = defaultValue;
    // The panel comes before the binder. With panelActive false, the binder starts against a
    // toggle whose object has not been activated yet.
    panel->SetActive(panelActive);
    prefs->SetActive(true);
  }
  // Keeps a missing key apart from a stored 0, which a plain GetInt could not show.
  std::optional<int> Stored() {
    if (!engine::Settings::HasKey(kKey)) return std::nullopt;
    return engine::Settings::GetInt(kKey);
  }
  // Exactly one icon may be on. ActiveSelf ignores the parents, so this also holds while the panel
  // is hidden.
  bool ShowsOn() { return on->object().ActiveSelf() && !off->object().ActiveSelf(); }
  bool ShowsOff() { return !on->object().ActiveSelf() && off->object().ActiveSelf(); }

  engine::World world;
  engine::Object* panel = nullptr;
  engine::Button* button = nullptr;
  engine::Image* on = nullptr;
  engine::Image* off = nullptr;
  IconToggle* toggle = nullptr;
  SyncIconToggleWithPlayerPrefs* binder = nullptr;
  int ons = 0, offs = 0;
};

// Writing true to a toggle that is on raises nothing. Of the two writes of false just the first is
// a change, so offs is 1, and Toggle then brings ons to 1.
TEST_F(IconToggleTest, WritingTheStateShowsItsIconAndAnnouncesOnlyChanges) {
  Build(true);
  RunFrames(world, 1);
  EXPECT_TRUE(toggle->IsOn());
  EXPECT_TRUE(ShowsOn());
  on->object().SetActive(false);  // someone hid the icon: any write shows it again
  toggle->SetIsOn(true);
  EXPECT_TRUE(ShowsOn());
  EXPECT_EQ(ons + offs, 0);
  toggle->SetIsOn(false);
  toggle->SetIsOn(false);
  EXPECT_TRUE(ShowsOff());
  EXPECT_EQ(offs, 1);
  toggle->Toggle();
  EXPECT_EQ(ons, 1);
}

// One launch: the value stored beforehand and the default, then the state, events, stored value
// and error expected after the first frame.
struct StartCase {
  const char* name;
  std::optional<int> stored;
  bool defaultValue;
  bool isOn;  // after start
  int ons, offs;
  std::optional<int> storedAfter;
  const char* error;  // logged, or null
};

class BinderStart : public IconToggleTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(BinderStart, AppliesTheStoredStateThroughTheToggle) {
  const StartCase& c = GetParam();
  // Must be stored before Build and the first frame, since the binder reads it as it starts.
  if (c.stored) engine::Settings::SetInt(kKey, *c.stored);
  LogCapture log;
  Build(c.defaultValue);
  RunFrames(world, 1);
  EXPECT_EQ(toggle->IsOn(), c.isOn);
  EXPECT_EQ(c.isOn ? ShowsOn() : ShowsOff(), true);
  EXPECT_EQ(ons, c.ons);
  EXPECT_EQ(offs, c.offs);
  EXPECT_EQ(Stored(), c.storedAfter);
  if (c.error)
    EXPECT_EQ(log.Count(c.error), 1) << log.Joined();
  else
    EXPECT_EQ(log.Errors(), 0) << log.Joined();
}

// The setting is written through the toggle's events. Default on raises no event, so the key stays
// missing, while default off raises one and stores 0. A stored 2 is reported and left as it is,
// and the toggle stays on even though the default is false.
INSTANTIATE_TEST_SUITE_P(
    Binder, BinderStart,
    ::testing::Values(
        // The toggle starts on: a first launch with false goes off and stores it.
        StartCase{"FirstLaunchDefaultOff", std::nullopt, false, false, 0, 1, 0, nullptr},
        StartCase{"FirstLaunchDefaultOn", std::nullopt, true, true, 0, 0, std::nullopt, nullptr},
        StartCase{"StoredOnRaisesNothing", 1, false, true, 0, 0, 1, nullptr},
        StartCase{"StoredOff", 0, true, false, 0, 1, 0, nullptr},
        StartCase{"StoredTwo", 2, false, true, 0, 0, 2, "Value must be 0 or 1, received 2"},
        StartCase{"StoredMinusOne", -1, true, true, 0, 0, -1, "Value must be 0 or 1, received -1"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(IconToggleTest, AClickFlipsSwapsTheIconsRaisesOnceAndStoresTheNewState) {
  Build(true);
  RunFrames(world, 1);
  button->Click();
  EXPECT_FALSE(toggle->IsOn());
  EXPECT_TRUE(ShowsOff());
  EXPECT_EQ(offs, 1);
  EXPECT_EQ(ons, 0);
  EXPECT_EQ(Stored(), 0);
  button->Click();
  EXPECT_EQ(ons, 1);
  EXPECT_EQ(Stored(), 1);
}

// The stored 0 reaches the toggle and raises its off event although the panel is hidden. Showing
// the panel must then bring up the off icon, and the next click turns the toggle on and stores 1.
TEST_F(IconToggleTest, TheStoredStateAppliesWhileTheTogglesPanelIsHidden) {
  engine::Settings::SetInt(kKey, 0);
  Build(true, /*panelActive=*/false);
  RunFrames(world, 1);
  EXPECT_FALSE(toggle->IsOn());
  EXPECT_EQ(offs, 1);
  button->Click();  // the panel is hidden: its button is not listened to yet
  EXPECT_FALSE(toggle->IsOn());
  panel->SetActive(true);
  EXPECT_TRUE(ShowsOff());
  button->Click();
  EXPECT_TRUE(toggle->IsOn());
  EXPECT_EQ(Stored(), 1);
}

// Starting with the default on stores nothing, so a key found after the click could have come just
// from the disabled binder.
TEST_F(IconToggleTest, ADisabledBinderStopsStoring) {
  Build(true);
  RunFrames(world, 1);
  binder->SetEnabled(false);
  button->Click();
  EXPECT_FALSE(Stored().has_value());
}

// No toggle is assigned here; the test is about the key, which must be refused with an error that
// names the object and must not be created.
TEST_F(IconToggleTest, AKeyOfThePlayersProgressIsRefused) {
  LogCapture log;
  engine::Object* prefs = world.CreateObject("Bad");
  prefs->SetActive(false);
  auto* bad = prefs->AddComponent<SyncIconToggleWithPlayerPrefs>();
  bad->playerPrefName = "WB_IntroFinished";
  prefs->SetActive(true);
  RunFrames(world, 1);
  EXPECT_TRUE(log.Has("'Bad': the key WB_IntroFinished belongs to the player's progress"))
      << log.Joined();
  EXPECT_FALSE(engine::Settings::HasKey("WB_IntroFinished"));
}

TEST(SyncIconToggleConversions, OnlyZeroAndOneAreFlags) {
  EXPECT_EQ(SyncIconToggleWithPlayerPrefs::BoolToInt(true), 1);
  EXPECT_EQ(SyncIconToggleWithPlayerPrefs::BoolToInt(false), 0);
  EXPECT_TRUE(SyncIconToggleWithPlayerPrefs::IntToBool(1));
  EXPECT_FALSE(SyncIconToggleWithPlayerPrefs::IntToBool(0));
  try {
    SyncIconToggleWithPlayerPrefs::IntToBool(3);
    // Reached when IntToBool returns instead of throwing; without it a missing exception would
    // pass unnoticed.
    ADD_FAILURE() << "no exception";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "Value must be 0 or 1, received 3");
  }
}

}  // namespace
