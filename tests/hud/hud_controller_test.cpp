// The arena's HUD against a small arena built in code: the kill counter, the meter, the
// health effects, the power-up alerts and icons, the boss's bar and the start tip.
#include "hud/hud_controller.h"

#include <gtest/gtest.h>

#include "../combat/combat_fixture.h"
#include "combat/enemy_spawner.h"
#include "hud/hearts_display.h"
#include "hud/kill_streak_alert.h"
#include "hud/ui_alert.h"
#include "hud/wave_announcer.h"
#include "platform/animation/animator.h"
#include "platform/animation/controller.h"
#include "platform/core/reflection.h"
#include "platform/render/sprite.h"
#include "platform/storage/settings.h"
#include "platform/ui/ui.h"
#include "prefs/player_preferences.h"
#include "run/power_ups/base_power_up.h"
#include "run/reward_controller.h"

namespace {

using _local::Scripts::HUDController;
using _local::Scripts::UIAlert;
using combat_test::MakeBeing;
using engine::Object;
using testing_support::FixtureAssets;
using testing_support::LogCapture;
using testing_support::RunFrames;
using Whirlboom::BasePowerUp;
using Whirlboom::EnemySpawner;
using Whirlboom::EnemySpawnerSettings;
using Whirlboom::LivingBeing;
using Whirlboom::RewardController;
using Whirlboom::Storage::PlayerPreferences;

// The rig that the HUD tests share. SetUp builds what the HUD watches: a spawner that counts
// kills, a reward controller and a post-processing volume. A test then calls MakeHud, which builds
// the widgets and wires them up, and drives the HUD through Kill, the power-up helpers or the
// hero. Results are read back from the widgets, through Texts and Icons where alerts and icons
// come and go.
class HudTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The power-up registry and the settings are static, so they would carry over from one test to
    // the next. They are emptied both before and after.
    BasePowerUp::PurgeActivePowerUps();
    engine::Settings::DeleteAll();
    auto s = std::make_unique<EnemySpawner>();
    s->enemyTag = "Enemy";
    s->numberOfKillsToSpawnBoss = 1000;
    spawner = static_cast<EnemySpawner*>(world.CreateObject("Spawner")->AddComponent(std::move(s)));
    spawner->SetEnabled(false);  // it only counts kills here
    auto r = std::make_unique<RewardController>();
    r->enemySpawner = engine::Ref<EnemySpawner>(spawner);
    r->player = engine::Ref<PlayerController>(hero.controller);
    r->powerUpKillDropChance = -1;  // drops only when a test asks for one
    r->killStreakDropChanceModifier = 0;
    r->PowerUpPrefabs = {Template("TestFastSpin")};
    rewards =
        static_cast<RewardController*>(world.CreateObject("Rewards")->AddComponent(std::move(r)));
    volume = world.CreateObject("Post")->AddComponent<engine::PostVolume>();
    // A starting value other than zero lets the slow-motion test tell a restored saturation from
    // one that was merely reset.
    volume->profile.colorGrading.saturation = 10;
  }
  // The test framework calls this before it destroys the fixture's members, so the registry is
  // emptied while the world and its power-ups still exist.
  void TearDown() override {
    BasePowerUp::PurgeActivePowerUps();
    engine::Settings::DeleteAll();
  }

  static engine::TemplateRef Template(const char* name) {
    return engine::TemplateRef(&engine::Templates::Get(name));
  }
  // Without a parent the object is created at the top level of the world.
  Object* Child(Object* parent, const char* name) {
    return world.CreateObject(name, parent ? &parent->transform : nullptr);
  }
  engine::Animator* AddAnimator(Object* o, const char* controller) {
    auto a = std::make_unique<engine::Animator>();
    a->controller = &engine::AnimatorController::Get(controller);
    return static_cast<engine::Animator*>(o->AddComponent(std::move(a)));
  }

  // The HUD on a canvas of its own, wired the way the arena's scene wires it.
  void MakeHud(std::function<void(HUDController&)> change = {}) {
    // Calling this again replaces the widget pointers below, so a test that builds several HUDs
    // must destroy the old one first, through hud.
    Object* canvas = Child(nullptr, "HUD");
    canvas->AddComponent<engine::Canvas>();
    Object* count = Child(canvas, "BodyCount");
    bodyCount = count->AddComponent<engine::Text>();
    bodyCount->text = "0";
    bodyCountAnimator = AddAnimator(count, "BodyCount");
    meter = Child(canvas, "Meter")->AddComponent<engine::Image>();
    meter->imageType = engine::ImageType::Filled;
    alerts = Child(canvas, "Alerts");
    smallAlerts = Child(canvas, "SmallAlerts");
    lowHealth = Child(canvas, "LowHealth");
    icons = Child(canvas, "PowerUps");
    Object* flash = Child(canvas, "Flash");
    flash->AddComponent<engine::Image>();
    flashAnimator = AddAnimator(flash, "ScreenFlash");
    // Left active here, so that the boss test can see the HUD itself hide it by the end of the
    // first frame.
    bossUI = Child(canvas, "Boss");
    bossBar = Child(bossUI, "Bar")->AddComponent<engine::Image>();
    bossBar->fillAmount = 1;

    auto h = std::make_unique<HUDController>();
    h->enemySpawner = engine::Ref<EnemySpawner>(spawner);
    h->player = engine::Ref<PlayerController>(hero.controller);
    h->rewardController = engine::Ref<RewardController>(rewards);
    h->postVolume = engine::Ref<engine::PostVolume>(volume);
    h->bodyCountText = engine::Ref<engine::Text>(bodyCount);
    h->slowMotionMeter = engine::Ref<engine::Image>(meter);
    h->alertPlacement = engine::Ref<Object>(alerts);
    h->smallAlertPlacement = engine::Ref<Object>(smallAlerts);
    h->lowHealthIndicator = engine::Ref<Object>(lowHealth);
    h->powerUpsContainer = engine::Ref<Object>(icons);
    h->screenFlashAnimator = engine::Ref<engine::Animator>(flashAnimator);
    h->bossHealthUI = engine::Ref<Object>(bossUI);
    h->bossHealthBar = engine::Ref<engine::Image>(bossBar);
    h->alertPrefab = Template("UIAlert_Large");
    h->smallAlertPrefab = Template("UIAlert_Small");
    // Runs before the HUD joins the world, so a test can clear a reference or set an optional one,
    // such as powerUpAlertPrefab, in time for the HUD's start.
    if (change) change(*h);
    hud = static_cast<HUDController*>(canvas->AddComponent(std::move(h)));
  }

  // A goblin that the spawner counts, killed at once.
  void Kill() {
    LivingBeing* lb = MakeBeing(world, "Goblin", {1, 1, 1});
    // The spawner did not create this goblin, so its death is connected by hand. The member is
    // read at the time of the call, so a test that points it at another spawner sends later kills
    // there.
    lb->onDeath.Add(spawner, &EnemySpawner::EnemyKilled);
    lb->health = 1;
    // The death is handled inside this call, so the spawner's count and the HUD's text have
    // changed before the next frame.
    lb->TakeDamage(1);
  }
  // A power-up that the reward controller drops (and so relays), collected by the hero.
  BasePowerUp* DropAndCollect(const char* templateName, const char* icon = nullptr) {
    // With a single entry in the list, the drop can only be the power-up asked for.
    rewards->PowerUpPrefabs = {Template(templateName)};
    rewards->DropPowerUp({5, 5});
    return Collect(LastPowerUp(), icon);
  }
  BasePowerUp* Collect(BasePowerUp* p, const char* icon) {
    // The icon has to be set before the pickup, which is when the HUD draws its row.
    if (icon) p->hudIcon = &engine::Sprites::Get(icon);
    RunFrames(world, 1);
    hero.object->transform.SetPosition(p->transform().Position());
    RunFrames(world, 2);
    // An EXPECT, because the ASSERT macros return without a value and so do not compile in a
    // function that returns one.
    EXPECT_TRUE(p->IsPickedUp());
    return p;
  }
  // Finds the last power-up in the world's order that is neither destroyed nor collected. It
  // returns null when there is none, and callers use the result unchecked, so something must have
  // been dropped first.
  BasePowerUp* LastPowerUp() {
    BasePowerUp* last = nullptr;
    for (const auto& o : world.Objects())
      if (auto* p = o->GetComponent<BasePowerUp>(); p && !o->IsDestroyed() && !p->IsPickedUp())
        last = p;
    return last;
  }
  // Each live child of the placement must be an alert, as its component is used without a check.
  // Once slots have been added, pass a slot and not their parent. Destroyed alerts are skipped
  // because they can still hang below the placement until they are removed.
  static std::vector<std::string> Texts(Object* placement) {
    std::vector<std::string> out;
    for (engine::Transform* t : placement->transform.Children())
      if (!t->object().IsDestroyed()) out.push_back(t->object().GetComponent<UIAlert>()->text());
    return out;
  }
  std::vector<const engine::Image*> Icons() const {
    std::vector<const engine::Image*> out;
    for (engine::Transform* t : icons->transform.Children())
      if (!t->object().IsDestroyed()) out.push_back(t->object().GetComponent<engine::Image>());
    return out;
  }

  // Must stay ahead of the world, so that the templates and sprites are cleared only after the
  // objects that refer to them are gone.
  FixtureAssets assets;
  engine::World world;
  combat_test::Hero hero = combat_test::MakeStillHero(world);
  EnemySpawner* spawner = nullptr;
  RewardController* rewards = nullptr;
  engine::PostVolume* volume = nullptr;
  HUDController* hud = nullptr;
  engine::Text* bodyCount = nullptr;
  engine::Animator* bodyCountAnimator = nullptr;
  engine::Image* meter = nullptr;
  Object *alerts = nullptr, *smallAlerts = nullptr, *lowHealth = nullptr, *icons = nullptr;
  engine::Animator* flashAnimator = nullptr;
  Object* bossUI = nullptr;
  engine::Image* bossBar = nullptr;
};

// Before the intro is finished there is no tip, whatever the count. After it, the tip shows at 0
// and 1 games and then at multiples of five: 5, 10 and 15 show it, while 4, 6 and 16 do not.
TEST_F(HudTest, TheGoalTipShowsAtTheStartOfSomeRunsAfterTheIntro) {
  struct Case {
    bool introFinished;
    int gamesSince;
    bool shown;
  } cases[] = {
      {false, 0, false}, {false, 5, false}, {true, 0, true},  {true, 1, true},
      {true, 2, false},  {true, 3, false},  {true, 4, false}, {true, 5, true},
      {true, 6, false},  {true, 10, true},  {true, 15, true}, {true, 16, false},
  };
  for (const Case& c : cases) {
    // Both preferences are written before the HUD is made, since the decision is taken at its
    // start.
    PlayerPreferences::SetIntroFinished(c.introFinished);
    PlayerPreferences::SetGamesStartedSinceIntroFinished(c.gamesSince);
    MakeHud();
    RunFrames(world, 1);
    EXPECT_EQ(Texts(smallAlerts),
              c.shown ? std::vector<std::string>{"Defeat 99 goblins"} : std::vector<std::string>{})
        << c.introFinished << " " << c.gamesSince;
    EXPECT_TRUE(Texts(alerts).empty());
    // The HUD sits on the canvas object, so this removes the canvas. The frame after it completes
    // the removal before the next case builds its own.
    world.Destroy(&hud->object());
    RunFrames(world, 1);
  }
}

TEST_F(HudTest, AlertsRemoveThemselvesWhenTheirAnimationEnds) {
  MakeHud();
  hud->ShowAlert("Whirlwind");
  hud->ShowSmallAlert("2x STREAK!");
  // After 60 frames, or 1 s, both alerts are up. After 110, or 1.83 s, the large one is past its
  // 1.7 s, and after 150, or 2.5 s, the small one is past its 2.4 s.
  RunFrames(world, 60);
  EXPECT_EQ(Texts(alerts), std::vector<std::string>{"Whirlwind"});
  EXPECT_EQ(Texts(smallAlerts), std::vector<std::string>{"2x STREAK!"});
  RunFrames(world, 50);  // large alerts last 1.7 s
  EXPECT_TRUE(Texts(alerts).empty());
  RunFrames(world, 40);  // small ones 2.4 s
  EXPECT_TRUE(Texts(smallAlerts).empty());
}

TEST_F(HudTest, AlertsShownTogetherTakeTheFirstFreeSlotAndTheOldestGivesWay) {
  MakeHud();
  // Children of a placement act as its slots. Tests that add none find their alerts directly below
  // the placement.
  Object* slot0 = Child(alerts, "Slot0");
  Object* slot1 = Child(alerts, "Slot1");
  hud->ShowAlert("FINAL WAVE");
  hud->ShowAlert("Bomb");
  EXPECT_EQ(Texts(slot0), std::vector<std::string>{"FINAL WAVE"});
  EXPECT_EQ(Texts(slot1), std::vector<std::string>{"Bomb"});
  hud->ShowAlert("3x STREAK!");  // both taken: the first slot's alert, the oldest, gives way
  // No frame has run since the third alert, so the one it replaced may still be a child of the
  // slot. It is left out because Texts skips destroyed objects.
  EXPECT_EQ(Texts(slot0), std::vector<std::string>{"3x STREAK!"});
  EXPECT_EQ(Texts(slot1), std::vector<std::string>{"Bomb"});
  RunFrames(world, 110);  // all gone: the next one takes the first slot again
  hud->ShowAlert("BREATHE...");
  EXPECT_EQ(Texts(slot0), std::vector<std::string>{"BREATHE..."});
  EXPECT_TRUE(Texts(slot1).empty());
}

TEST_F(HudTest, APowerUpsAlertSaysWhatItDoesUnderItsName) {
  MakeHud([this](HUDController& h) { h.powerUpAlertPrefab = Template("UIAlert_PowerUp"); });
  rewards->PowerUpPrefabs = {Template("TestFastSpin")};
  rewards->DropPowerUp({5, 5});
  // Set on the dropped instance before it is collected, because the alert takes its text at the
  // pickup.
  LastPowerUp()->description = "faster spin";
  Collect(LastPowerUp(), nullptr);
  ASSERT_EQ(Texts(alerts), std::vector<std::string>{"Fast Spin"});
  const UIAlert* alert = alerts->transform.Child(0)->object().GetComponent<UIAlert>();
  ASSERT_TRUE(alert->detailArea);
  EXPECT_EQ(alert->detailArea->GetText(), "faster spin");
  EXPECT_TRUE(alert->detailArea->object().ActiveSelf());
}

TEST_F(HudTest, EveryKillShowsTheSpawnersCountAndBumpsIt) {
  MakeHud();
  RunFrames(world, 1);
  Kill();
  // The text changes within the kill itself, while the animator needs a frame to enter its new
  // state.
  EXPECT_EQ(bodyCount->text, "1");
  RunFrames(world, 1);
  EXPECT_EQ(bodyCountAnimator->CurrentStateName(), "Bump");
  RunFrames(world, 30);
  EXPECT_EQ(bodyCountAnimator->CurrentStateName(), "Idle");
  Kill();
  RunFrames(world, 6);
  const float midway = bodyCountAnimator->NormalizedTime();
  EXPECT_GT(midway, 0.2f);
  Kill();  // the next kill restarts the bump
  RunFrames(world, 1);
  EXPECT_EQ(bodyCount->text, "3");
  EXPECT_EQ(bodyCountAnimator->CurrentStateName(), "Bump");
  // Without a restart, seven frames of the bump would have passed by now, putting the time beyond
  // the midway value instead of below it.
  EXPECT_LT(bodyCountAnimator->NormalizedTime(), midway);
}

TEST_F(HudTest, TheMeterShowsTheBudgetLeftEveryFrame) {
  MakeHud();
  // The awards run the budget up and down, including one of -5 that is larger than what is left.
  // The expected value is computed from the controller's own numbers, so the check holds wherever
  // the controller stops the budget.
  for (float award : {0.0f, -1.5f, 1.0f, -5.0f}) {
    hero.controller->AwardWithSlowMo(award);
    RunFrames(world, 1);
    EXPECT_FLOAT_EQ(meter->fillAmount,
                    hero.controller->slowMotionLeft() / hero.controller->maxSlowMotionTime)
        << award;
  }
  // Half of the new maximum of 4 is 2, so the award of 10 was cut off at the budget's upper limit
  // and not added in full.
  hero.controller->AwardWithSlowMo(10);
  hero.controller->maxSlowMotionTime = 4;  // read afresh: the same budget is half the meter
  RunFrames(world, 1);
  EXPECT_FLOAT_EQ(meter->fillAmount, 0.5f);
}

TEST_F(HudTest, TheLastPointOfHealthShowsTheVignetteAndTheWarning) {
  MakeHud();
  struct Case {
    int health;
    bool warned;
  } cases[] = {{2, false}, {1, true}, {3, false}, {0, true}, {-2, true}, {2, false}};
  for (const Case& c : cases) {
    // Health is written directly, which raises no damage event, so the HUD has to look at the
    // value every frame. Anything at or below 1 warns, including 0 and negative health, and
    // recovering clears both signs.
    hero.being->health = c.health;
    RunFrames(world, 1);
    EXPECT_EQ(volume->profile.vignette.enabled, c.warned) << c.health;
    EXPECT_EQ(lowHealth->ActiveSelf(), c.warned) << c.health;
  }
}

TEST_F(HudTest, AHurtFlashesTheScreenButAKillingBlowDoesNot) {
  MakeHud();
  RunFrames(world, 1);
  hero.being->TakeDamage(1);
  RunFrames(world, 1);
  EXPECT_EQ(flashAnimator->CurrentStateName(), "Flash");
  // The first flash has to be over before the killing blow, or its remains could be taken for a
  // second one.
  RunFrames(world, 30);
  EXPECT_EQ(flashAnimator->CurrentStateName(), "Idle");
  hero.being->TakeDamage(1);  // the last point
  RunFrames(world, 1);
  EXPECT_EQ(flashAnimator->CurrentStateName(), "Idle");
}

TEST_F(HudTest, SlowMotionDesaturatesOnTheFrameItStartsAndRestoresWhenItEnds) {
  MakeHud();
  RunFrames(world, 1);
  EXPECT_FLOAT_EQ(volume->profile.colorGrading.saturation, 10);
  hero.controller->EnterSlowMotion();
  RunFrames(world, 1);
  EXPECT_FLOAT_EQ(volume->profile.colorGrading.saturation, -40);
  // 77, and 3 further down, are marker values: they survive only if the HUD writes the saturation
  // at the change of state and not in every frame.
  volume->profile.colorGrading.saturation = 77;  // holding the state writes nothing more
  RunFrames(world, 5);
  EXPECT_FLOAT_EQ(volume->profile.colorGrading.saturation, 77);
  hero.controller->ExitSlowMotion();
  RunFrames(world, 1);
  // Back to the 10 that was there before slow motion, and not to the 77 written during it, so the
  // HUD keeps the earlier value for itself.
  EXPECT_FLOAT_EQ(volume->profile.colorGrading.saturation, 10);
  volume->profile.colorGrading.saturation = 3;
  RunFrames(world, 5);
  EXPECT_FLOAT_EQ(volume->profile.colorGrading.saturation, 3);
}

TEST_F(HudTest, PickedUpPowerUpsGetAnAlertAndAnIconUntilTheyWearOff) {
  MakeHud();
  BasePowerUp* first = DropAndCollect("TestFastSpin", "icon_pu_spin");
  EXPECT_EQ(Texts(alerts), std::vector<std::string>{"Fast Spin"});
  ASSERT_EQ(Icons().size(), 1u);
  EXPECT_EQ(Icons()[0]->sprite, &engine::Sprites::Get("icon_pu_spin"));
  EXPECT_EQ(Icons()[0]->color, engine::Color(1, 1, 1, 0.8f));
  // The HUD is the one listener here, and it needs the event to redraw the row when the effect
  // ends.
  EXPECT_EQ(first->onPowerUpWornOff.ListenerCount(), 1u);

  // The same kind again: the alert again, a listener on the new one, the same set of icons.
  RunFrames(world, 30);
  BasePowerUp* second = DropAndCollect("TestFastSpin", "icon_pu_spin");
  // Roughly 35 frames after the first pickup, its alert is still within its 1.7 s, so the two
  // stand side by side.
  EXPECT_EQ(Texts(alerts), (std::vector<std::string>{"Fast Spin", "Fast Spin"}));
  EXPECT_EQ(second->onPowerUpWornOff.ListenerCount(), 1u);
  // The row has one icon for each kind of power-up, so a second one of the same kind adds nothing.
  EXPECT_EQ(Icons().size(), 1u);

  RunFrames(world, 400);  // worn off: the registry is empty, and so is the row
  EXPECT_TRUE(BasePowerUp::activePowerUps().Empty());
  EXPECT_TRUE(Icons().empty());
}

TEST_F(HudTest, OneTimeAndUnrelayedPowerUpsShowNoIcon) {
  MakeHud();
  DropAndCollect("TestMedKit");
  EXPECT_EQ(Texts(alerts), std::vector<std::string>{"Med Kit"});
  EXPECT_TRUE(Icons().empty());

  // Placed in the arena by someone else: the registry takes it, the HUD hears nothing.
  Object* placed =
      engine::Instantiate(engine::Templates::Get("TestFastSpin"), engine::Vec3{5, 5, 0});
  Collect(placed->GetComponent<BasePowerUp>(), "icon_pu_spin");
  // Still the med kit's alert alone: the reward controller did not drop this power-up, so nothing
  // relayed its pickup to the HUD.
  EXPECT_EQ(Texts(alerts).size(), 1u);
  EXPECT_TRUE(Icons().empty());
  // ...until the next redraw shows what the registry holds.
  DropAndCollect("TestMedKit");
  // The med kit has no icon of its own, but its pickup redraws the whole row from the registry,
  // which brings up the spin placed earlier.
  ASSERT_EQ(Icons().size(), 1u);
  EXPECT_EQ(Icons()[0]->sprite, &engine::Sprites::Get("icon_pu_spin"));
}

TEST_F(HudTest, TheBossBarShowsWhileTheBossLives) {
  MakeHud();
  RunFrames(world, 1);
  EXPECT_FALSE(bossUI->ActiveSelf());
  LivingBeing* boss = MakeBeing(world, "Boss", {10, 10, 10});
  RunFrames(world, 1);
  // Raised by hand because the fixture's spawner is disabled and spawns no boss.
  spawner->onBossSpawned.Raise(boss);
  EXPECT_TRUE(bossUI->ActiveSelf());
  EXPECT_FLOAT_EQ(bossBar->fillAmount, 1);  // untouched until he is first hurt
  boss->TakeDamage(3);
  // 10 health less 3 leaves 7 of 10, so the bar stands at 0.7. The next blow takes it below zero,
  // where the fill stops at 0.
  EXPECT_FLOAT_EQ(bossBar->fillAmount, 0.7f);
  boss->TakeDamage(20);  // down to -13: an empty bar, then his death hides it
  EXPECT_FLOAT_EQ(bossBar->fillAmount, 0);
  EXPECT_FALSE(bossUI->ActiveSelf());
  // The HUD must let go of the boss when he dies; nothing else in this test listens to him, so
  // both counts return to zero.
  EXPECT_EQ(boss->onDamageTaken.ListenerCount(), 0u);
  EXPECT_EQ(boss->onDeath.ListenerCount(), 0u);
}

TEST_F(HudTest, KillStreaksAreAnnouncedSmallThenLarge) {
  MakeHud();
  auto k = std::make_unique<Whirlboom::KillStreakAlert>();
  k->rewardController = engine::Ref<RewardController>(rewards);
  k->hud = engine::Ref<HUDController>(hud);
  world.CreateObject("Streaks")->AddComponent(std::move(k));
  // No frame has run since the component was added, so it must already be listening by then. A
  // streak of 3 goes to the small placement and one of 5 to the large.
  rewards->onKillStreak.Raise(3);
  rewards->onKillStreak.Raise(5);
  EXPECT_EQ(Texts(smallAlerts), std::vector<std::string>{"3x STREAK!"});
  EXPECT_EQ(Texts(alerts), std::vector<std::string>{"5x STREAK!"});
}

TEST_F(HudTest, AWaveSwitchIsAnnouncedWithItsOwnTextAndTheOpeningIsNot) {
  MakeHud();
  // A spawner of its own with waves from 0, 1, 2, 3 and 4 kills and no one to spawn, for the
  // switches alone; the texts run out before the last wave.
  auto owned = std::make_unique<EnemySpawner>();
  owned->enemyTag = "Enemy";
  owned->numberOfKillsToSpawnBoss = 1000;
  for (int from = 0; from <= 4; ++from) {
    EnemySpawnerSettings wave;
    wave.killCountToEnable = from;
    owned->spawnerSettingList.push_back(wave);
  }
  // Replaces the fixture's spawner, so that Kill feeds the waves from here on. The HUD keeps its
  // reference to the old one.
  spawner = static_cast<EnemySpawner*>(world.CreateObject("Waves")->AddComponent(std::move(owned)));
  auto a = std::make_unique<Whirlboom::WaveAnnouncer>();
  a->enemySpawner = engine::Ref<EnemySpawner>(spawner);
  a->hud = engine::Ref<HUDController>(hud);
  a->waveAlerts = {"OPENING", "WAVE 2", "", "WAVE 4"};
  world.CreateObject("Announcer")->AddComponent(std::move(a));
  RunFrames(world, 2);
  EXPECT_TRUE(Texts(alerts).empty());
  // The first kill reaches index 1 and shows WAVE 2. The second reaches index 2, whose text is
  // empty, and the fourth reaches index 4, beyond the four texts, so neither adds anything. All of
  // this takes 8 frames, so earlier alerts are still on screen.
  const std::vector<std::string> shown[] = {
      {"WAVE 2"}, {"WAVE 2"}, {"WAVE 2", "WAVE 4"}, {"WAVE 2", "WAVE 4"}};
  for (const auto& expected : shown) {
    Kill();
    RunFrames(world, 2);
    EXPECT_EQ(Texts(alerts), expected) << spawner->enemiesKilled() << " kills";
  }
  EXPECT_EQ(spawner->activeSettingsIndex(), 4);
}

TEST_F(HudTest, AMissingReferenceIsReportedByNameAndNothingBreaks) {
  LogCapture log;
  MakeHud([](HUDController& h) { h.slowMotionMeter = nullptr; });
  RunFrames(world, 3);
  EXPECT_TRUE(log.Has("HUDController: slowMotionMeter is not set")) << log.Joined();
  // Three frames with the meter missing must give a single error, not one per frame.
  EXPECT_EQ(log.Errors(), 1) << log.Joined();
}

}  // namespace

namespace {

TEST(HeartsDisplay, ShowsFullAndEmptyHeartsAndChangesOnlyWithTheHealth) {
  testing_support::FixtureAssets assets;
  engine::World world;
  LivingBeing* being = MakeBeing(world, "Hero", {3, 3, 3}, "Player");
  being->health = 3;
  Object* row = world.CreateObject("Hearts");
  auto h = std::make_unique<Whirlboom::HeartsDisplay>();
  h->livingBeing = engine::Ref<LivingBeing>(being);
  h->fullHeart = &engine::Sprites::Get("icon_heart");
  h->emptyHeart = &engine::Sprites::Get("icon_heart_empty");
  h->heartAnimator = &engine::AnimatorController::Get("Heart");
  row->AddComponent(std::move(h));
  // Spells the row as one letter per heart, F for full and e for empty, leaving out hearts that
  // are already destroyed.
  auto hearts = [&] {
    std::string s;
    for (engine::Transform* t : row->transform.Children())
      if (!t->object().IsDestroyed())
        s += t->object().GetComponent<engine::Image>()->sprite->name == "icon_heart" ? 'F' : 'e';
    return s;
  };
  auto state = [&](std::size_t i) {
    return row->transform.Child(i)->object().GetComponent<engine::Animator>()->CurrentStateName();
  };
  RunFrames(world, 1);
  EXPECT_EQ(hearts(), "FFF");
  Object* first = &row->transform.Child(0)->object();
  struct Case {
    int health;
    const char* want;
  } cases[] = {{2, "FFe"}, {1, "Fee"}, {-4, "eee"}, {3, "FFF"}, {9, "FFF"}};
  // Health outside the row's range is cut to it: -4 gives three empty hearts, and 9 gives three
  // full ones.
  for (const Case& c : cases) {
    being->health = c.health;
    RunFrames(world, 1);
    EXPECT_EQ(hearts(), c.want) << c.health;
  }
  EXPECT_EQ(&row->transform.Child(0)->object(), first);  // the same hearts, re-drawn
  // Lets the animations of the changes above run out, so that the states read below come from the
  // next change alone.
  RunFrames(world, 30);
  being->health = 2;
  RunFrames(world, 2);
  EXPECT_EQ(state(2), "Lost");
  EXPECT_EQ(state(1), "Idle");
  being->health = 3;
  RunFrames(world, 2);
  EXPECT_EQ(state(2), "Gained");
  // A larger maximum makes the row again.
  being->maxHealth = 4;
  RunFrames(world, 2);
  // The old row may not be fully removed yet, but its destroyed hearts are skipped, so four
  // letters mean four live hearts.
  EXPECT_EQ(hearts(), "FFFe");
}

}  // namespace

namespace {

TEST(HudFields, TheDataLayerSeesTheFieldsInTheirDeclaredOrder) {
  // Scene data, tools and error reports walk the registered fields; they follow the class.
  const engine::TypeInfo* info = engine::Reflection::FindType("HUDController");
  ASSERT_NE(info, nullptr);
  std::vector<std::string> names;
  for (const engine::FieldInfo& f : info->fields) names.push_back(f.name);
  // Names and order are both compared, so adding, renaming or moving a registered field of the HUD
  // needs the same change here.
  const std::vector<std::string> declared = {"enemySpawner",        "player",
                                             "rewardController",    "postVolume",
                                             "bodyCountText",       "slowMotionMeter",
                                             "alertPlacement",      "smallAlertPlacement",
                                             "lowHealthIndicator",  "powerUpsContainer",
                                             "screenFlashAnimator", "bossHealthUI",
                                             "bossHealthBar",       "alertPrefab",
                                             "smallAlertPrefab",    "powerUpAlertPrefab"};
  EXPECT_EQ(names, declared);
}

}  // namespace
