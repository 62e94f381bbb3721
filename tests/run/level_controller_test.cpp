/*
 * Plays short arena runs and checks how the level controller handles death, victory, pause, lost
 * focus and run start. A test builds a RunWorld, adds listeners and settings while the
 * controller's object is still inactive, then calls Begin() to wake it. Kills go in through the
 * spawner and button presses through direct calls on the screens. Results are read from active
 * screen objects, counted events, log lines and stored preferences. Timed steps count frames,
 * sixty to a second.
 */
#include "run/level_controller.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/back_key.h"
#include "prefs/player_preferences.h"
#include "run_fixture.h"

namespace {

using run_test::RunFlowTest;
using run_test::RunWorld;
using testing_support::LogCapture;
using testing_support::RunFrames;
using Whirlboom::Storage::PlayerPreferences;
using Whirlboom::Storage::PlayerWeapons;

constexpr combat_test::BeingStats kHero{2, 2, 2, 0, false};  // stays active when dead, as ours

// What the screens showed when an event was raised.
struct Seen {
  int raised = 0;
  bool anyScreen = false;
};

// The listener keeps a reference to r and the bare seen pointer, so both must outlive the last
// raise. The HUD is left out, since it is up during normal play.
void Watch(engine::Event<>& event, RunWorld& r, Seen* seen) {
  event.Add([&r, seen] {
    ++seen->raised;
    seen->anyScreen = r.Shown(r.gameOver) || r.Shown(r.extraLifeScreen);
  });
}

using LevelControllerTest = RunFlowTest;

// The offer depends on the kill count at the moment of death: five kills earn it, four do not.
// While the offer is pending the run is not over, so the game-over event stays unraised.
TEST_F(LevelControllerTest, ADeathEndsTheRunOrOffersTheExtraLifeByTheKillCount) {
  struct Case {
    int kills;
    bool offered;
  };
  for (Case c : {Case{0, false}, Case{4, false}, Case{5, true}, Case{30, true}}) {
    SCOPED_TRACE(c.kills);
    LogCapture log;
    engine::World w;
    RunWorld r(w, kHero);
    Seen death, gameOver;
    Watch(r.level->OnPlayerDeath, r, &death);
    Watch(r.level->OnGameOver, r, &gameOver);
    r.Begin();
    r.Kills(c.kills);
    EXPECT_EQ(r.level->PlayerIsEligibleForExtraLife(), c.offered);
    r.HeroDies();
    EXPECT_EQ(death.raised, 1);
    EXPECT_FALSE(death.anyScreen) << "the death is announced before any screen shows";
    EXPECT_EQ(r.Shown(r.extraLifeScreen), c.offered);
    EXPECT_EQ(r.Shown(r.gameOver), !c.offered);
    EXPECT_FALSE(r.Shown(r.hud));
    EXPECT_EQ(gameOver.raised, c.offered ? 0 : 1);
    if (!c.offered) {
      EXPECT_TRUE(gameOver.anyScreen) << "the game over follows its screen";
    }
    EXPECT_EQ(log.Count("[info] Showing extra life screen"), c.offered ? 1 : 0);
    EXPECT_EQ(log.Count("[info] Showing game over screen"), c.offered ? 0 : 1);
    // kHero stays active when dead, so a check still running during these 30 frames would find him
    // dead again and raise the event a second time.
    RunFrames(w, 30);  // the lose check is off now
    EXPECT_EQ(death.raised, 1);
    EXPECT_EQ(log.Errors(), 0) << log.Joined();
  }
}

// Thirty kills are well past the five that earn the offer, so the second death ends the run
// because the one extra life is used, not for want of kills.
TEST_F(LevelControllerTest, TheExtraLifeIsGivenOnceAndASecondDeathEndsTheRun) {
  LogCapture log;
  RunWorld r(world, kHero);
  int revived = 0, gameOvers = 0;
  r.level->OnPlayerRessurection.Add([&] { ++revived; });
  r.level->OnGameOver.Add([&] { ++gameOvers; });
  r.Begin();
  r.Kills(30);
  r.HeroDies();
  ASSERT_TRUE(r.Shown(r.extraLifeScreen));
  r.extraLife->OnGetExtraLifePressed();
  EXPECT_TRUE(log.Has("[info] Giving player extra life"));
  EXPECT_EQ(r.hero.being->health, 2) << "revived with his own revival health";
  EXPECT_FALSE(r.Shown(r.extraLifeScreen));
  EXPECT_TRUE(r.Shown(r.hud));
  EXPECT_EQ(revived, 1);

  // A timed power-up in force: the game over forgets it.
  auto* spin = engine::Instantiate(engine::Templates::Get("TestFastSpin"), engine::Vec3{});
  RunFrames(world, 2);
  // Without this guard the final check for an empty registry could pass with nothing ever picked
  // up.
  ASSERT_FALSE(Whirlboom::BasePowerUp::activePowerUps().Empty()) << spin->Name();
  RunFrames(world, 5);
  EXPECT_FALSE(r.Shown(r.gameOver)) << "the lose check is on again, and he lives";

  r.HeroDies();
  EXPECT_TRUE(r.Shown(r.gameOver));
  EXPECT_FALSE(r.Shown(r.extraLifeScreen));
  EXPECT_EQ(gameOvers, 1);
  EXPECT_TRUE(Whirlboom::BasePowerUp::activePowerUps().Empty());
  EXPECT_EQ(log.Count("[info] Showing extra life screen"), 1);
}

// Refusing the offer leads to the same screen as a plain defeat but skips the event. The power-up
// picked up before the death also stays registered, whereas a second death clears the registry.
TEST_F(LevelControllerTest, DecliningTheExtraLifeShowsTheGameOverScreenWithoutTheGameOverEvent) {
  LogCapture log;
  RunWorld r(world, kHero);
  int gameOvers = 0;
  r.level->OnGameOver.Add([&] { ++gameOvers; });
  r.Begin();
  engine::Instantiate(engine::Templates::Get("TestFastSpin"), engine::Vec3{});
  RunFrames(world, 2);
  ASSERT_FALSE(Whirlboom::BasePowerUp::activePowerUps().Empty());
  r.Kills(8);
  r.HeroDies();
  r.extraLife->OnDeclineExtraLifePressed();
  EXPECT_TRUE(r.Shown(r.gameOver));
  EXPECT_FALSE(r.Shown(r.extraLifeScreen));
  EXPECT_FALSE(r.Shown(r.hud));
  EXPECT_EQ(gameOvers, 0);
  EXPECT_FALSE(Whirlboom::BasePowerUp::activePowerUps().Empty()) << "the next run forgets them";
  EXPECT_TRUE(log.Has("[info] Showing game over screen"));
  EXPECT_LE(r.hero.being->health, 0);
}

// Nineteen and twenty sit on either side of the limit. Both are past five, so the first death
// brings the extra-life offer in both runs and a second death is needed to reach the game over.
TEST_F(LevelControllerTest, TwentyKillsAskForARatingOneSecondAfterTheGameOver) {
  for (int kills : {19, 20}) {
    SCOPED_TRACE(kills);
    // Stored settings outlive a world, and the fixture clears them once per test, so the loop
    // wipes what the previous pass saved.
    engine::Settings::DeleteAll();
    LogCapture log;
    engine::World w;
    RunWorld r(w, kHero);
    r.Begin();
    r.Kills(kills);
    r.HeroDies();
    r.extraLife->OnGetExtraLifePressed();  // the extra life is spent: the next death ends it
    r.HeroDies();
    ASSERT_TRUE(r.Shown(r.gameOver));
    const bool asks = kills >= 20;
    EXPECT_EQ(log.Count("[info] Killed enough enemies - asking for rating in Store"), asks ? 1 : 0);
    // 59 + 1 frames make the full second: the prompt must still be absent after the 59th and up
    // after the 60th.
    RunFrames(w, 59);
    EXPECT_FALSE(engine::RatingPrompt::IsShowing());
    RunFrames(w, 1);
    EXPECT_EQ(engine::RatingPrompt::IsShowing(), asks);
    RunFrames(w, 300);
    EXPECT_EQ(log.Count("[info] Asking the player for a rating"), asks ? 1 : 0);
  }
}

TEST_F(LevelControllerTest, TheFirstVictoryWinsTheCrossbowAndALaterOneKeepsTheChoice) {
  for (bool first : {true, false}) {
    SCOPED_TRACE(first ? "first victory" : "later victory");
    engine::Settings::DeleteAll();
    if (!first) {
      PlayerPreferences::SetWeaponUnlocked(PlayerWeapons::Crossbow, true);
      PlayerPreferences::SetSelectedWeapon(PlayerWeapons::Shotgun);
    }
    LogCapture log;
    engine::World w;
    RunWorld r(w, kHero);
    int victories = 0;
    r.level->OnVictory.Add([&] { ++victories; });
    r.Begin();
    Whirlboom::LivingBeing* goblin = combat_test::MakeBeing(w, "Goblin", {3, 1, 3});
    Whirlboom::LivingBeing* boss = combat_test::MakeBeing(w, "Boss", {1, 1, 1}, "EnemyBody");
    RunFrames(w, 1);
    // The spawner is told of the kill directly, so the boss's health never has to drop. Time
    // counts from here: the goblin dies at frame 30 and the victory screen shows at frame 90.
    r.spawner->BossKilled(boss);
    RunFrames(w, 29);
    EXPECT_TRUE(goblin->IsAlive()) << "half a second first";
    RunFrames(w, 1);
    EXPECT_FALSE(goblin->IsAlive());
    EXPECT_TRUE(r.hero.being->invincible);
    EXPECT_TRUE(PlayerPreferences::WeaponCrossbowUnlocked());
    RunFrames(w, 59);
    EXPECT_FALSE(r.Shown(r.victory)) << "and a second more";
    RunFrames(w, 1);
    EXPECT_TRUE(r.Shown(r.victory));
    EXPECT_FALSE(r.Shown(r.hud));
    EXPECT_FALSE(r.hero.controller->Enabled());
    EXPECT_EQ(victories, 1);
    EXPECT_EQ(r.Shown(r.crossbowText), first);
    EXPECT_EQ(PlayerPreferences::SelectedWeapon(),
              first ? PlayerWeapons::Crossbow : PlayerWeapons::Shotgun);
    // The whole list is compared, so the order is fixed too: the goblin dies before the award, the
    // award comes before the screen, and only a first victory adds the selection line at the end.
    std::vector<std::string> expected = {"[info] Boss is killed - triggering win state",
                                         "[info] Waiting a little before checking for victory",
                                         "[info] Checking and triggering Victory",
                                         "[info] Triggering Victory",
                                         "[info] Killing all enemies on screen",
                                         "[info] ...killing Goblin",
                                         "[info] Awarded player with a crossbow",
                                         "[info] Showing victory screen",
                                         "[info] Victory achieved - asking for rating in Store"};
    if (first) expected.push_back("[info] Player unlocked crossbow. Automatically selecting it");
    std::vector<std::string> lines;
    for (const std::string& line : log.Lines())
      if (line.find("Weapon") == std::string::npos) lines.push_back(line);
    EXPECT_EQ(lines, expected);
    RunFrames(w, 120);
    EXPECT_TRUE(engine::RatingPrompt::IsShowing()) << "two seconds after the victory screen";
  }
}

// The win is checked half a second after the boss falls, and a hero who dies in that gap loses.
// Three kills are too few for an extra life, so his death goes straight to the game over.
TEST_F(LevelControllerTest, ABossKillFollowedByTheHerosDeathIsNoVictory) {
  LogCapture log;
  RunWorld r(world, kHero);
  r.Begin();
  r.Kills(3);
  Whirlboom::LivingBeing* boss = combat_test::MakeBeing(world, "Boss", {1, 1, 1}, "EnemyBody");
  RunFrames(world, 1);
  r.spawner->BossKilled(boss);
  RunFrames(world, 10);
  r.HeroDies();
  EXPECT_TRUE(r.Shown(r.gameOver));
  // 10 + 1 + 40 frames since the boss kill take the run past the victory check at frame 30.
  RunFrames(world, 40);
  EXPECT_TRUE(log.Has("[info] Failed to trigger Victory - player is dead"));
  EXPECT_FALSE(log.Has("Triggering Victory"));
  EXPECT_FALSE(r.Shown(r.victory));
  EXPECT_TRUE(r.Shown(r.gameOver));
  EXPECT_FALSE(PlayerPreferences::WeaponCrossbowUnlocked());
}

// Pausing ends slow motion, so resuming gives a time scale of 1 and not the 0.2 in force before.
TEST_F(LevelControllerTest, PausingInSlowMotionStandsStillAndResumesAtFullSpeed) {
  LogCapture log;
  RunWorld r(world, kHero);
  r.Begin();
  r.hero.controller->EnterSlowMotion();
  ASSERT_FLOAT_EQ(engine::Time::TimeScale(), 0.2f);
  r.level->PauseGameplay();
  EXPECT_TRUE(log.Has("[info] Game Paused"));
  EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 0);
  EXPECT_FALSE(r.hero.controller->isInSlowMotion());
  EXPECT_FALSE(r.hero.controller->Enabled());
  EXPECT_TRUE(r.Shown(r.pause));
  EXPECT_TRUE(r.level->isPaused());
  // Nothing moves, and a death during the pause waits for the game to go on.
  const double scaled = world.time().scaledTime;
  r.hero.being->health = 0;
  RunFrames(world, 30);
  EXPECT_EQ(world.time().scaledTime, scaled);
  EXPECT_FALSE(r.Shown(r.gameOver));
  r.hero.being->health = 2;

  r.level->UnPauseGameplay();
  EXPECT_TRUE(log.Has("[info] Game Resumed"));
  EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 1);
  EXPECT_TRUE(r.hero.controller->Enabled());
  EXPECT_FALSE(r.Shown(r.pause));
  EXPECT_FALSE(r.level->isPaused());
}

// Resuming restores what the pause found instead of simply enabling the controls and setting the
// scale to 1: here that is disabled and 0.
TEST_F(LevelControllerTest, ResumingGivesBackTheControlsAndStillnessThePauseFound) {
  // The intro holds the hero's controls and stops the game behind its tip screen.
  RunWorld r(world, kHero);
  r.Begin();
  r.hero.controller->SetEnabled(false);
  engine::Time::SetTimeScale(0);
  r.level->PauseGameplay();
  r.level->UnPauseGameplay();
  EXPECT_FALSE(r.hero.controller->Enabled());
  EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 0);
  // The time scale is set through a static call and the fixture does not reset it, so it is put
  // back here for later tests.
  engine::Time::SetTimeScale(1);
}

TEST_F(LevelControllerTest, TheBackKeyAndALostFocusPauseARunInPlayOnly) {
  LogCapture log;
  {
    RunWorld r(world, kHero);
    r.Begin();
    EXPECT_TRUE(engine::BackKey::Press());
    EXPECT_TRUE(r.level->isPaused());
    engine::BackKey::Press();
    EXPECT_FALSE(r.level->isPaused()) << "back again resumes";

    engine::AppFocus::Set(false);
    EXPECT_TRUE(r.level->isPaused());
    engine::AppFocus::Set(true);
    EXPECT_TRUE(r.level->isPaused()) << "the player resumes when ready";
    r.level->UnPauseGameplay();

    r.HeroDies();  // no kills: the game-over screen
    engine::AppFocus::Set(false);
    engine::BackKey::Press();
    EXPECT_FALSE(r.level->isPaused());
    EXPECT_FALSE(r.Shown(r.pause));
    engine::AppFocus::Set(true);
    // One pause came from the key and one from the lost focus; the two tries after the death added
    // none.
    EXPECT_EQ(log.Count("[info] Game Paused"), 2);
    // The controller's object is destroyed and a frame run so that its key listener goes with it;
    // the last Press() then finds none.
    engine::Destroy(&r.level->object());
    RunFrames(world, 1);
  }
  EXPECT_FALSE(engine::BackKey::Press()) << "nobody listens once the arena is gone";
}

TEST_F(LevelControllerTest, ARunStartArrangesTheScreensAndCountsGamesAfterTheIntro) {
  for (bool introFinished : {false, true}) {
    SCOPED_TRACE(introFinished);
    engine::Settings::DeleteAll();
    PlayerPreferences::SetIntroFinished(introFinished);
    // Starting from four shows both outcomes: Begin() makes it five once the intro is finished and
    // leaves it at four before that.
    PlayerPreferences::SetGamesStartedSinceIntroFinished(4);
    engine::World w;
    RunWorld r(w, kHero);
    // A careless edit left the HUD hidden and every screen shown.
    r.hud->SetActive(false);
    for (engine::Object* screen : {r.gameOver, r.extraLifeScreen, r.pause, r.victory})
      screen->SetActive(true);
    r.Begin();
    EXPECT_TRUE(r.Shown(r.hud));
    for (engine::Object* screen : {r.gameOver, r.extraLifeScreen, r.pause, r.victory})
      EXPECT_FALSE(r.Shown(screen)) << screen->Name();
    EXPECT_EQ(PlayerPreferences::GamesStartedSinceIntroFinished(), introFinished ? 5 : 4);
  }
}

}  // namespace
