// The run's state machine in the arena. At the start it arranges the screens, forgets the
// power-ups of earlier runs, asks for the gameplay music and hands over to the intro. Every
// physics step it checks the hero: at no health it announces the death and offers the extra
// life (once a run, after five kills) or ends the run on the game-over screen. A boss kill
// starts the victory: the remaining goblins fall, the crossbow is won and the victory screen
// shows. It pauses and resumes (the HUD's button, the back key, the app losing focus),
// restarts, leaves for the menu and, after a good run, asks for a rating.
//
// States: playing; offered the extra life; game over; victory pending; victory; paused (over
// any of the first and the pending victory). The lose check stays on through the victory.
#pragma once

#include "platform/core/component.h"
#include "platform/core/event.h"
#include "run/intro_player.h"

class PlayerController;

namespace Whirlboom {

class LivingBeing;
class RewardController;

class LevelController : public engine::Component {
 public:
  engine::Ref<engine::Object> hud;
  engine::Ref<engine::Object> gameOverScreen;      // carries a GameOverScreen
  engine::Ref<engine::Object> getExtraLifeScreen;  // carries a GetExtraLifeScreen
  engine::Ref<engine::Object> pauseScreen;
  engine::Ref<engine::Object> victoryScreen;
  engine::Ref<engine::Object> victoryCrossbowUnlockedText;
  engine::Ref<engine::Object> tipScreen;      // hidden at start, shown by the intro
  engine::Ref<IntroPlayer> cutSceneDirector;  // the intro director
  engine::Event<> OnPlayerDeath;
  engine::Event<> OnPlayerRessurection;
  engine::Event<> OnGameOver;
  // Raised when the victory screen shows.
  engine::Event<> OnVictory;
  engine::Ref<RewardController> rewardSystem;  // its enemySpawner counts the kills
  engine::Ref<LivingBeing> playerLivingBeing;
  engine::Ref<PlayerController> playerController;

  void PauseGameplay();
  void UnPauseGameplay();
  void RestartLevel();
  void ExitToMainMenu();
  void ShowGameOverScreen();
  void ShowExtraLifeScreen();
  void ShowVictoryScreen();
  void GivePlayerExtraLife();
  // Waits delaySeconds of game time, then asks the store's rating prompt to show.
  engine::Routine AskForRating(int delaySeconds);
  void BossKilledHandler(LivingBeing* boss);

  bool PlayerIsEligibleForExtraLife() const;
  bool isPaused() const { return _paused; }
  // On the extra-life, game-over or victory screen.
  bool isOnEndScreen() const;

 protected:
  void OnEnable() override;
  void Start() override;
  void PhysicsStep() override;
  void OnDestroy() override;

 private:
  engine::Routine CheckAndTriggerVictory();
  void KillAllEnemiesOnScreen();
  int EnemiesKilled() const;
  // The back key and a lost focus pause a run in play; the back key also resumes.
  void BackKeyPressed();
  void FocusChanged(bool focused);

  bool playerAlreadyGotExtraLife = false;
  bool _checkForLoseCondition = true;
  bool _paused = false;
  // What the pause found, so that resuming gives back what it took: the intro keeps the
  // hero's controls off and its tip screen keeps the game still.
  bool _controllerWasEnabled = true;
  bool _timeWasStopped = false;
};

}  // namespace Whirlboom
