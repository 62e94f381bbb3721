/*
 * Checks that the weapon panel, the weapon icon and the hero follow one stored choice, the
 * selected weapon kept in the settings. The panel, the icon and one of the heroes are wired by
 * hand while switched off, because switching on is the moment they read the settings. A test
 * therefore stores its choice first, switches the object on and then looks at the outcome. The
 * panel also writes: paging to an unlocked weapon stores it, paging to a locked one does not. The
 * settings outlive a single test, so the fixture sets them up anew around each one.
 */
#include <gtest/gtest.h>

#include "combat/player_controller.h"
#include "platform/data/loader.h"
#include "platform/render/components.h"
#include "platform/storage/settings.h"
#include "prefs/player_preferences.h"
#include "run/sync_icon_with_selected_weapon.h"
#include "run/weapon_select_menu.h"
#include "test_support.h"

namespace {

using _local::Scripts::SyncIconWithSelectedWeapon;
using _local::Scripts::UI::WeaponDescriptionUIElement;
using _local::Scripts::UI::WeaponSelectMenu;
using engine::Settings;
using testing_support::LogCapture;
using testing_support::RunFrames;
using Whirlboom::Storage::PlayerPreferences;
using Whirlboom::Storage::PlayerWeapons;

class WeaponSelectionTest : public ::testing::Test {
 protected:
  void SetUp() override { Settings::SetFolder(""); }
  void TearDown() override {
    Settings::SetFolder("");
    engine::Templates::Clear();  // before the engine's own statics go
  }

  // Plain pointers into the world, which owns the objects, so a Page may be copied but must not be
  // used after the world is gone.
  struct Page {
    WeaponDescriptionUIElement* element;
    engine::Object *description, *condition, *lock;
    // Asks for the page's own flag, so the answer does not depend on whether the panel around it
    // is open.
    bool Shown() const { return element->object().ActiveSelf(); }
    // This and ShowsUnlocked each check three flags, so they are not opposites: a page that
    // switched just one or two of its parts satisfies neither.
    bool ShowsLocked() const {
      return !description->ActiveSelf() && condition->ActiveSelf() && lock->ActiveSelf();
    }
    bool ShowsUnlocked() const {
      return description->ActiveSelf() && !condition->ActiveSelf() && !lock->ActiveSelf();
    }
  };
  // A weapon panel with a page per kind, closed.
  void BuildPanel(std::vector<PlayerWeapons> kinds) {
    panel = world.CreateObject("Weapon");
    // Switched off before the pages and the menu are added, so that nothing is enabled half wired.
    // The first Open() is then the first enable.
    panel->SetActive(false);
    for (PlayerWeapons kind : kinds) {
      engine::Object* o = world.CreateObject(engine::EnumName(kind), &panel->transform);
      Page p;
      p.element = o->AddComponent<WeaponDescriptionUIElement>();
      p.element->weaponType = kind;
      p.description = world.CreateObject("Description", &o->transform);
      p.condition = world.CreateObject("Locked", &o->transform);
      p.lock = world.CreateObject("Lock", &o->transform);
      p.element->descriptionText =
          engine::Ref<engine::Text>(p.description->AddComponent<engine::Text>());
      p.element->unlockConditionText =
          engine::Ref<engine::Text>(p.condition->AddComponent<engine::Text>());
      p.element->lockIcon = engine::Ref<engine::Object>(p.lock);
      pages.push_back(p);
    }
    // The menu gets its pages in the order of kinds, so index i in the menu is pages[i] in the
    // tests.
    menu = panel->AddComponent<WeaponSelectMenu>();
    for (const Page& p : pages)
      menu->weaponDescriptions.emplace_back(engine::Ref<WeaponDescriptionUIElement>(p.element));
  }
  // An absent key gives nullopt, which keeps "nothing stored" apart from a stored number.
  std::optional<int> Stored() {
    if (!Settings::HasKey(PlayerPreferences::SelectedWeaponKey)) return std::nullopt;
    return Settings::GetInt(PlayerPreferences::SelectedWeaponKey);
  }
  void Open() { panel->SetActive(true); }
  void Close() { panel->SetActive(false); }

  // Declared before the pointers into it and destroyed after TearDown has run, so the objects
  // still exist when the templates are cleared.
  engine::World world;
  engine::Object* panel = nullptr;
  WeaponSelectMenu* menu = nullptr;
  std::vector<Page> pages;
};

TEST_F(WeaponSelectionTest, AFreshPanelOpensOnTheShotgunAndTheLockedCrossbowIsNotChosen) {
  BuildPanel({PlayerWeapons::Shotgun, PlayerWeapons::Crossbow});
  Open();
  EXPECT_TRUE(pages[0].Shown());
  EXPECT_FALSE(pages[1].Shown());
  EXPECT_TRUE(pages[0].ShowsUnlocked());
  EXPECT_EQ(menu->currentIndex(), 0);
  menu->SelectNextWeapon();
  EXPECT_FALSE(pages[0].Shown());
  EXPECT_TRUE(pages[1].Shown());
  EXPECT_TRUE(pages[1].ShowsLocked());
  EXPECT_EQ(PlayerPreferences::SelectedWeapon(), PlayerWeapons::Shotgun);
  Close();
  // 1 is the Shotgun. Had the look at the locked page counted as a choice, this would be 2.
  EXPECT_EQ(Stored(), 1);
  Open();  // each opening starts from the stored choice
  EXPECT_TRUE(pages[0].Shown());
}

TEST_F(WeaponSelectionTest, AnUnlockedCrossbowIsChosenTheMomentItIsShown) {
  BuildPanel({PlayerWeapons::Shotgun, PlayerWeapons::Crossbow});
  // Must come before Open(), since a page reads its unlock when it is enabled.
  PlayerPreferences::SetWeaponUnlocked(PlayerWeapons::Crossbow, true);
  Open();
  menu->SelectNextWeapon();
  EXPECT_TRUE(pages[1].ShowsUnlocked());
  // Read while the panel is still open, which shows that paging itself stores the choice and
  // closing is not needed for it.
  EXPECT_EQ(Stored(), 2);
  Close();
  Open();
  EXPECT_TRUE(pages[1].Shown());
  EXPECT_EQ(menu->currentIndex(), 1);
}

TEST_F(WeaponSelectionTest, PagingWrapsAroundBothWays) {
  BuildPanel({PlayerWeapons::Shotgun, PlayerWeapons::Crossbow});
  Open();
  // With two pages, one step back from 0 lands on 1 and one step on from 1 lands on 0. The
  // Crossbow is still locked here, so paging stops at locked pages too.
  menu->SelectPreviousWeapon();
  EXPECT_EQ(menu->currentIndex(), 1);
  menu->SelectNextWeapon();
  EXPECT_EQ(menu->currentIndex(), 0);
  menu->SelectNextWeapon();
  menu->SelectNextWeapon();
  EXPECT_EQ(menu->currentIndex(), 0);
  EXPECT_TRUE(pages[0].Shown());
  EXPECT_FALSE(pages[1].Shown());
}

TEST_F(WeaponSelectionTest, AStoredWeaponWithoutAPageIsAnErrorAndNoPageSwitches) {
  BuildPanel({PlayerWeapons::Shotgun, PlayerWeapons::Crossbow});
  // Written as a raw number because no page here has kind 7.
  Settings::SetInt(PlayerPreferences::SelectedWeaponKey, 7);
  LogCapture log;
  Open();
  EXPECT_TRUE(log.Has("Cannot find weapon 7")) << log.Joined();
  EXPECT_TRUE(pages[0].Shown());  // as built: nothing was switched
  EXPECT_TRUE(pages[1].Shown());
  // Two pages have the indexes 0 and 1, so 2 is the first one out of range.
  EXPECT_THROW(menu->SelectWeaponWithIndex(2), std::out_of_range);
}

TEST_F(WeaponSelectionTest, ThePageReadsTheUnlockAgainAtEveryEnable) {
  BuildPanel({PlayerWeapons::Crossbow});
  PlayerPreferences::SetWeaponUnlocked(PlayerWeapons::Crossbow, true);
  // Needed because the only page is the Crossbow's: without a stored choice the panel would look
  // for the Shotgun and find no page.
  PlayerPreferences::SetSelectedWeapon(PlayerWeapons::Crossbow);
  Open();
  EXPECT_TRUE(pages[0].ShowsUnlocked());
  Close();
  PlayerPreferences::SetWeaponUnlocked(PlayerWeapons::Crossbow, false);
  Open();
  EXPECT_TRUE(pages[0].ShowsLocked());
}

TEST_F(WeaponSelectionTest, TheIconFollowsTheChoiceWithinThirtyFrames) {
  const engine::Sprite* shotgun = &engine::Sprites::Get("icon_shotgun");
  const engine::Sprite* crossbow = &engine::Sprites::Get("icon_crossbow");
  engine::Object* o = world.CreateObject("Icon");
  // Off until the image and the icon table are set. The check right after switching on runs no
  // frame, so the enable itself has to put the icon in place.
  o->SetActive(false);
  auto* image = o->AddComponent<engine::Image>();
  auto* sync = o->AddComponent<SyncIconWithSelectedWeapon>();
  sync->iconToSync = engine::Ref<engine::Image>(image);
  sync->weaponIcons = {{PlayerWeapons::Shotgun, shotgun}, {PlayerWeapons::Crossbow, crossbow}};
  o->SetActive(true);
  EXPECT_EQ(image->sprite, shotgun);
  PlayerPreferences::SetSelectedWeapon(PlayerWeapons::Crossbow);
  int frames = 0;
  // The limit of 40 lies above the 30 allowed, so a change that is late or never comes ends the
  // loop and fails the check below.
  while (image->sprite != crossbow && frames < 40) {
    world.RunFrame(1.0f / 60);
    ++frames;
  }
  EXPECT_LE(frames, 30);
  // A weapon without an icon leaves the picture as it is.
  Settings::SetInt(PlayerPreferences::SelectedWeaponKey, 9);
  // One frame more than a redraw may take, so at least one has looked at the unknown weapon by
  // now.
  RunFrames(world, 31);
  EXPECT_EQ(image->sprite, crossbow);
  // Without periodic redraws only an enable looks again.
  sync->redrawPeriodically = false;
  PlayerPreferences::SetSelectedWeapon(PlayerWeapons::Shotgun);
  RunFrames(world, 31);
  EXPECT_EQ(image->sprite, crossbow);
  o->SetActive(false);
  o->SetActive(true);
  EXPECT_EQ(image->sprite, shotgun);
}

// Uses the base fixture for its settings and its world. No panel is built here, so panel and menu
// stay null.
class HeroWeaponTest : public WeaponSelectionTest {
 protected:
  // The choice has to be stored and the log capture started before this call, since the test
  // checks the hero without running a frame.
  PlayerController* Spawn() {
    engine::Object* hero = engine::Instantiate(engine::Templates::Get("Hero"));
    return hero->GetComponent<PlayerController>();
  }
  Weapon* WeaponAt(PlayerController* pc, const char* name) {
    return pc->object()
        .transform.Find(std::string("WeaponPivot/") + name)
        ->object()
        .GetComponent<Weapon>();
  }
};

TEST_F(HeroWeaponTest, TheHeroCarriesTheStoredChoiceWithItsSpriteAndFlash) {
  struct Case {
    std::optional<PlayerWeapons> stored;
    const char* weapon;
    const char* label;
    bool flash;
  } cases[] = {{std::nullopt, "Shotgun", "shotgun", true},
               {PlayerWeapons::Crossbow, "Crossbow", "crossbow", false},
               {PlayerWeapons::Shotgun, "Shotgun", "shotgun", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.weapon);
    Settings::SetFolder("");
    if (c.stored) PlayerPreferences::SetSelectedWeapon(*c.stored);
    LogCapture log;
    PlayerController* pc = Spawn();
    EXPECT_EQ(pc->currentWeapon.get(), WeaponAt(pc, c.weapon));
    EXPECT_EQ(pc->weaponSpriteResolver->GetLabel(), c.label);
    EXPECT_EQ(pc->muzzleFlash->ActiveSelf(), c.flash);
    // Exactly one message, so applying the choice twice would fail as well.
    EXPECT_EQ(log.Count(std::string("[info] Selected Weapon: ") + c.label), 1) << log.Joined();
    EXPECT_EQ(log.Errors(), 0) << log.Joined();
  }
}

// The two cases miss in different ways: 7 is looked up in a table that has a row for another
// weapon, 1 in an empty table. The message gives a known weapon by its name and 7 as a number.
TEST_F(HeroWeaponTest, AStoredWeaponMissingFromTheTableFailsTheWakeAndKeepsTheDataWeapon) {
  struct Case {
    int stored;
    bool emptyTable;
    const char* message;
  } cases[] = {{7, false, "Selected weapon 7 not found in players weapon mapping!"},
               {1, true, "Selected weapon Shotgun not found in players weapon mapping!"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    Settings::SetInt(PlayerPreferences::SelectedWeaponKey, c.stored);
    engine::Object* o = world.CreateObject("Hero");
    o->SetActive(false);
    engine::Object* gun = world.CreateObject("Gun", &o->transform);
    auto* weapon = gun->AddComponent<Weapon>();
    auto* pc = o->AddComponent<PlayerController>();
    // Set by hand as the weapon the hero already holds. The failed lookup must leave it in place,
    // which the last check compares by address.
    pc->currentWeapon = engine::Ref<Weapon>(weapon);
    if (!c.emptyTable)
      pc->weaponTypesMap.push_back({PlayerWeapons::Crossbow, engine::Ref<Weapon>(nullptr), "x"});
    LogCapture log;
    o->SetActive(true);
    EXPECT_EQ(log.Count(c.message), 1) << log.Joined();
    EXPECT_EQ(pc->currentWeapon.get(), weapon);
  }
}

}  // namespace
