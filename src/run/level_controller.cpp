/*
 * Moves one run between its screens in answer to the hero's health, the boss's death, the buttons,
 * the back key and the app's focus. PhysicsStep acts on a death once and then switches its own
 * check off through _checkForLoseCondition; GivePlayerExtraLife switches it on again. A boss kill
 * starts a routine that waits, makes sure the hero still lives, clears the enemies and shows the
 * victory. Pausing notes the state of the clock and the controls before it stops them, and
 * resuming relies on those notes.
 */
#include "run/level_controller.h"

#include <stdexcept>

#include "audio/music_manager.h"
#include "combat/enemy_spawner.h"
#include "combat/living_being.h"
#include "combat/player_controller.h"
#include "platform/core/app_focus.h"
#include "platform/core/back_key.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/data/event_binding.h"
#include "platform/data/reflect.h"
#include "platform/screens/rating_prompt.h"
#include "prefs/player_preferences.h"
#include "run/get_extra_life_screen.h"
#include "run/power_ups/base_power_up.h"
#include "run/reward_controller.h"
#include "run/scene_fader.h"

namespace Whirlboom {
namespace {

using engine::Log;
using Storage::PlayerPreferences;
using Storage::PlayerWeapons;

// An unset object is passed over, so a scene may leave out a screen.
void SetShown(const engine::Ref<engine::Object>& object, bool shown) {
  if (engine::Object* o = object.get()) o->SetActive(shown);
}

bool Shown(const engine::Ref<engine::Object>& object) {
  const engine::Object* o = object.get();
  return o && o->ActiveSelf();
}

}  // namespace

void LevelController::OnEnable() {
  if (engine::Object* screen = getExtraLifeScreen.get())
    if (auto* extraLife = screen->GetComponent<GetExtraLifeScreen>()) {
      extraLife->OnExtraLifeGranted.Add(this, &LevelController::GivePlayerExtraLife);
      extraLife->OnExtraLifeRejected.Add(this, &LevelController::ShowGameOverScreen);
    }
}

void LevelController::Start() {
  SetShown(hud, true);
  SetShown(gameOverScreen, false);
  SetShown(getExtraLifeScreen, false);
  SetShown(pauseScreen, false);
  SetShown(victoryScreen, false);
  SetShown(tipScreen, false);
  engine::BackKey::Pressed().Add(this, &LevelController::BackKeyPressed);
  engine::AppFocus::Changed().Add(this, &LevelController::FocusChanged);

  // The spawner is reached through rewardSystem, and without it no boss kill would ever get to
  // BossKilledHandler.
  EnemySpawner& spawner =
      Need(Need(rewardSystem, "rewardSystem").enemySpawner, "rewardSystem's enemySpawner");
  spawner.onBossKilled.Add(this, &LevelController::BossKilledHandler);
  BasePowerUp::PurgeActivePowerUps();
  engine::RatingPrompt::Prepare();
  if (Audio::MusicManager* music = Audio::MusicManager::instance())
    music->PlayTrackTypeIfNotAlreadyPlaying(Audio::MusicType::Gameplay);
  if (IntroPlayer* director = cutSceneDirector.get()) director->PlayIntroCutScene();
  // Starts are counted only once the intro is finished: a stored 3 becomes 4 here, while a run
  // before that leaves the count alone.
  if (PlayerPreferences::IntroFinished())
    PlayerPreferences::SetGamesStartedSinceIntroFinished(
        PlayerPreferences::GamesStartedSinceIntroFinished() + 1);
}

void LevelController::PhysicsStep() {
  if (!_checkForLoseCondition) return;
  const LivingBeing* hero = playerLivingBeing.get();
  if (!hero || hero->health > 0) return;
  // Raised before any screen changes: GifRecorder ends its recording on this event and needs the
  // clip when OnGameOver follows.
  OnPlayerDeath.Raise();
  if (PlayerIsEligibleForExtraLife()) {
    ShowExtraLifeScreen();
  } else {
    BasePowerUp::PurgeActivePowerUps();
    ShowGameOverScreen();
    OnGameOver.Raise();
  }
  // The health is still at 0 on the next step, so a check left on would announce the same death
  // again.
  _checkForLoseCondition = false;
}

void LevelController::OnDestroy() {
  // These two events are reached without this object and do not belong to it, so the handlers
  // added in Start are taken off here.
  engine::BackKey::Pressed().Remove(this, &LevelController::BackKeyPressed);
  engine::AppFocus::Changed().Remove(this, &LevelController::FocusChanged);
  // Leaving a paused run (for the menu) must not leave the next scene's clock stopped.
  if (_paused)
    if (engine::World* world = object().GetWorld()) world->time().timeScale = 1;
}

// A missing link counts as 0 kills, which also rules out the extra life and the rating request
// after a loss.
int LevelController::EnemiesKilled() const {
  const RewardController* rewards = rewardSystem.get();
  const EnemySpawner* spawner = rewards ? rewards->enemySpawner.get() : nullptr;
  return spawner ? spawner->enemiesKilled() : 0;
}

bool LevelController::PlayerIsEligibleForExtraLife() const {
  // Four kills are too few and five are enough; once the extra life is used, no count brings a
  // second offer.
  return !playerAlreadyGotExtraLife && EnemiesKilled() > 4;
}

bool LevelController::isOnEndScreen() const {
  return Shown(getExtraLifeScreen) || Shown(gameOverScreen) || Shown(victoryScreen);
}

void LevelController::ShowExtraLifeScreen() {
  Log::Info("Showing extra life screen");
  SetShown(hud, false);
  SetShown(getExtraLifeScreen, true);
  SetShown(gameOverScreen, false);
  SetShown(victoryScreen, false);
}

void LevelController::GivePlayerExtraLife() {
  Log::Info("Giving player extra life");
  playerAlreadyGotExtraLife = true;
  Need(playerLivingBeing, "playerLivingBeing").Revive();
  SetShown(getExtraLifeScreen, false);
  SetShown(hud, true);
  // Without this a second death would go unnoticed. With playerAlreadyGotExtraLife set, that death
  // leads straight to the game over.
  _checkForLoseCondition = true;
  OnPlayerRessurection.Raise();
}

void LevelController::ShowGameOverScreen() {
  Log::Info("Showing game over screen");
  SetShown(hud, false);
  SetShown(getExtraLifeScreen, false);
  SetShown(gameOverScreen, true);
  SetShown(victoryScreen, false);
  // 20 kills are enough to ask; 19 are not.
  if (EnemiesKilled() >= 20) {
    Log::Info("Killed enough enemies - asking for rating in Store");
    StartRoutine(AskForRating(1));
  }
}

engine::Routine LevelController::AskForRating(int delaySeconds) {
  co_await engine::WaitSeconds{static_cast<float>(delaySeconds)};
  engine::RatingPrompt::RequestRating();
}

// The handler only starts a routine, because the victory has to wait between its steps.
void LevelController::BossKilledHandler(LivingBeing*) {
  Log::Info("Boss is killed - triggering win state");
  StartRoutine(CheckAndTriggerVictory());
}

engine::Routine LevelController::CheckAndTriggerVictory() {
  Log::Info("Waiting a little before checking for victory");
  co_await engine::WaitSeconds{0.5f};
  Log::Info("Checking and triggering Victory");
  LivingBeing& hero = Need(playerLivingBeing, "playerLivingBeing");
  // Tested after the wait, so a hero who falls within half a second of the boss gets neither the
  // crossbow nor the victory screen.
  if (hero.health <= 0) {
    Log::Info("Failed to trigger Victory - player is dead");
    co_return;
  }
  // The lose check is still on during the second before the victory screen, and a death then would
  // bring up an end screen in the middle of the victory.
  hero.invincible = true;
  Log::Info("Triggering Victory");
  KillAllEnemiesOnScreen();
  // Read before the unlock below; read after it, this would be false every time and the first win
  // would go unannounced.
  const bool crossbowWasLocked = !PlayerPreferences::IsWeaponUnlocked(PlayerWeapons::Crossbow);
  PlayerPreferences::SetWeaponUnlocked(PlayerWeapons::Crossbow, true);
  Log::Info("Awarded player with a crossbow");
  // The unlock is stored before this wait, so leaving the run now does not lose the crossbow.
  co_await engine::WaitSeconds{1};
  ShowVictoryScreen();
  SetShown(victoryCrossbowUnlockedText, crossbowWasLocked);
  // Only the win that unlocks the crossbow selects it; later wins leave the player's own choice
  // alone.
  if (crossbowWasLocked) {
    Log::Info("Player unlocked crossbow. Automatically selecting it");
    PlayerPreferences::SetSelectedWeapon(PlayerWeapons::Crossbow);
  }
}

void LevelController::KillAllEnemiesOnScreen() {
  Log::Info("Killing all enemies on screen");
  const std::string& tag = Need(rewardSystem->enemySpawner, "rewardSystem's enemySpawner").enemyTag;
  for (engine::Object* enemy : engine::FindAllWithTag(tag)) {
    Log::Info(engine::Format("...killing {0}", enemy->Name()));
    // A tagged object without a LivingBeing is logged but takes no damage.
    if (auto* being = enemy->GetComponent<LivingBeing>()) being->TakeDamage(9000);
  }
}

void LevelController::ShowVictoryScreen() {
  PlayerController& controls = Need(playerController, "playerController");
  controls.ExitSlowMotion();
  controls.SetEnabled(false);
  Log::Info("Showing victory screen");
  SetShown(hud, false);
  SetShown(getExtraLifeScreen, false);
  SetShown(gameOverScreen, false);
  SetShown(victoryScreen, true);
  OnVictory.Raise();
  Log::Info("Victory achieved - asking for rating in Store");
  StartRoutine(AskForRating(2));
}

void LevelController::PauseGameplay() {
  // A second pause would note the stopped clock and the disabled controls as the state to restore,
  // and resuming would then leave the run frozen.
  if (_paused) return;
  Log::Info("Game Paused");
  PlayerController& controls = Need(playerController, "playerController");
  // Both notes are taken before the lines below change what they read.
  _timeWasStopped = engine::Time::TimeScale() <= 0;
  _controllerWasEnabled = controls.Enabled();
  // Slow motion ends before the scale goes to 0, so that nothing it does to the clock can undo the
  // pause.
  controls.ExitSlowMotion();
  controls.SetEnabled(false);
  engine::Time::SetTimeScale(0);
  SetShown(pauseScreen, true);
  _paused = true;
}

void LevelController::UnPauseGameplay() {
  // Outside a pause the line that sets the scale could restart a clock that the tip screen is
  // holding still.
  if (!_paused) return;
  Log::Info("Game Resumed");
  // Only a stopped clock or full speed comes back: a pause taken at a scale of 0.3 resumes at 1,
  // as the pause has ended the slow motion.
  engine::Time::SetTimeScale(_timeWasStopped ? 0.0f : 1.0f);
  if (_controllerWasEnabled) Need(playerController, "playerController").SetEnabled(true);
  SetShown(pauseScreen, false);
  _paused = false;
}

void LevelController::RestartLevel() {
  Log::Info("Restarting Level");
  SceneFader* fader = SceneFader::instance();
  if (!fader) throw std::runtime_error("LevelController: there is no SceneChangeAnimator");
  // The target is the active scene's own index, so the same level is loaded again.
  fader->FadeToScene(object().GetWorld()->ActiveScene().buildIndex);
}

void LevelController::ExitToMainMenu() {
  SceneFader* fader = SceneFader::instance();
  if (!fader) throw std::runtime_error("LevelController: there is no SceneChangeAnimator");
  fader->FadeToScene(std::string("MainMenu"));
}

void LevelController::BackKeyPressed() {
  // The pause is tested first, so the key resumes a paused run whatever screen lies beneath; on an
  // end screen without a pause it does nothing.
  if (_paused) {
    UnPauseGameplay();
  } else if (!isOnEndScreen()) {
    PauseGameplay();
  }
}

void LevelController::FocusChanged(bool focused) {
  // Regaining the focus does not resume: the run stays paused until the player ends the pause.
  if (!focused && !_paused && !isOnEndScreen()) PauseGameplay();
}

WB_REGISTER_COMPONENT(LevelController, "LevelController") {
  t.WB_FIELD(hud)
      .WB_FIELD(gameOverScreen)
      .WB_FIELD(getExtraLifeScreen)
      .WB_FIELD(pauseScreen)
      .WB_FIELD(victoryScreen)
      .WB_FIELD(victoryCrossbowUnlockedText)
      .WB_FIELD(tipScreen)
      .WB_FIELD(cutSceneDirector)
      .WB_FIELD(OnPlayerDeath)
      .WB_FIELD(OnPlayerRessurection)
      .WB_FIELD(OnGameOver)
      .WB_FIELD(OnVictory)
      // Checked where each is used, not at wake: a run that never pauses or wins needs no
      // controller.
      .WB_FIELD(rewardSystem)
      .WB_FIELD(playerLivingBeing)
      .WB_FIELD(playerController)
      .Op("PauseGameplay", &LevelController::PauseGameplay)
      .Op("UnPauseGameplay", &LevelController::UnPauseGameplay)
      .Op("RestartLevel", &LevelController::RestartLevel)
      .Op("ExitToMainMenu", &LevelController::ExitToMainMenu)
      .Op("ShowGameOverScreen", &LevelController::ShowGameOverScreen)
      .Op("ShowExtraLifeScreen", &LevelController::ShowExtraLifeScreen)
      .Op("ShowVictoryScreen", &LevelController::ShowVictoryScreen)
      .Op("GivePlayerExtraLife", &LevelController::GivePlayerExtraLife);
}

}  // namespace Whirlboom
