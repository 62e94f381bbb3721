// Runs the first-run tutorial inside the arena: takes the hero's controls and the spawner,
// walks the hero in, talks through the dialogue box and sets up a first fight, then hands
// everything back, stores the intro as finished and raises OnIntroEnded.
//
// Rules:
// - stored progress decides the entry: a finished intro only logs that it is skipped; one
//   that reached the fight (step 7) resumes there with the hero and the goblin at fixed
//   places; any other starts from the opening walk;
// - the story (intro_script.cpp) is a chain of steps, each run by one event: a step first
//   removes itself from the event that ran it and ends by adding its successor, which works
//   because a raise only calls the listeners present when it began;
// - the walk and the camera spin run on scaled time in this component's update, the walk
//   first.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/math.h"
#include "platform/data/loader.h"
#include "run/intro_player.h"

class PlayerController;

namespace engine {
class Animator;
class Camera;
class Rigidbody2D;
}  // namespace engine

namespace _local::Scripts {
class EnemyAI;
class MeleeAttack;
}  // namespace _local::Scripts

namespace lumenkit::camera {
class AutoZoomCameraOrthographic;
}

namespace Whirlboom {
class BasePowerUp;
class EnemySpawner;
class LivingBeing;
class RewardController;
}  // namespace Whirlboom

namespace Whirlboom::CutScenes {

class CutSceneDialogue;

class CutSceneDirector : public IntroPlayer {
 public:
  engine::Ref<CutSceneDialogue> dialog;
  // The hero's animator; its object is the hero (rigid body, LivingBeing, controller).
  engine::Ref<engine::Animator> playerAnimator;
  engine::Ref<PlayerController> playerController;
  engine::Ref<EnemySpawner> enemySpawner;
  // The goblin of the tutorial fight, placed in the scene (it also carries a LivingBeing).
  engine::Ref<_local::Scripts::EnemyAI> firstGoblin;
  engine::Ref<_local::Scripts::MeleeAttack> firstGoblinMeleeAttack;
  // The arena camera; its object carries the AutoZoomCameraOrthographic.
  engine::Ref<engine::Camera> camera;
  // The HUD's pause button, hidden while the intro plays.
  engine::Ref<engine::Object> pauseButton;
  engine::Ref<RewardController> rewardController;
  // Shown over the frozen game when the hero first gets to shoot; its closing gives him the
  // controls (scene data).
  engine::Ref<engine::Object> tipScreen;
  engine::Ref<engine::Object> introWalkStart;
  engine::Ref<engine::Object> introWalkEnd;
  // Where the first goblin shows up.
  engine::Ref<engine::Object> firstGoblinPosition;
  engine::TemplateRef medkitPrefab;
  engine::Event<> OnIntroEnded;

  // Called when a run starts; does nothing but log once the intro is done.
  void PlayIntroCutScene() override;
  bool CutScenePlaying() const { return _cutScenePlaying; }

  // Walks the hero in a straight line from one marker towards another at `speed` units a
  // second, facing the way he goes; ends (onStoppedMovingPlayer) within 1.5 x speed of the
  // end. An empty animation name plays nothing.
  void _movePlayerToLocation(const engine::Transform& startPosition,
                             const engine::Transform& endPosition, float speed,
                             std::string_view animationName, float defaultZ);
  // Turns the camera at `speed` degrees a second: for ever with a count below 1, else that
  // many full turns, after which it snaps back and raises onStoppedRotatingCamera.
  void _rotateCamera(int fullRotations, float speed);
  // The resume path: the hero and the goblin at their places, one hit, then step 7.
  engine::Routine RestartFromStep7();
  // Gives everything back, stores the intro as finished and raises OnIntroEnded.
  void IntroSceneEndHandler();

  // The story, one step per event (intro_script.cpp).
  void ContinueIntroCutScene1();
  void ContinueIntroCutScene2();
  void ContinueIntroCutScene3();
  void ContinueIntroCutScene4();
  void ContinueIntroCutScene5();
  void ContinueIntroCutScene6(LivingBeing* damaged);
  void ContinueIntroCutScene7();
  void ContinueIntroCutScene8();
  void ContinueIntroCutScene9(LivingBeing* died);
  void ContinueIntroCutScene10();
  void ContinueIntroCutScene11(BasePowerUp* pickedUp);

  // Read-only views of the scripted motions and the fight, for tools and tests.
  bool movingPlayer() const { return _movingPlayer; }
  bool rotatingCamera() const { return _rotatingCamera; }
  float cameraRotatedDegrees() const { return _cameraRotatedDegrees; }
  engine::Vec3 cameraOriginalRotation() const { return _cameraOriginalRotation; }
  // The medkit the first goblin dropped; null before (do not store the pointer).
  BasePowerUp* medkit() const;

  engine::Event<> onStoppedMovingPlayer;
  engine::Event<> onStoppedRotatingCamera;

 protected:
  void Wake() override;
  void Update() override;

 private:
  void StepWalk();
  void StepCameraSpin();
  void StopCameraSpin();
  void SayLines(std::initializer_list<std::string_view> lines);
  engine::Object* Hero() const;
  engine::Rigidbody2D* HeroBody() const;
  LivingBeing* HeroLivingBeing() const;
  LivingBeing* GoblinLivingBeing() const;
  engine::Animator* GoblinAnimator() const;
  engine::Rigidbody2D* GoblinBody() const;
  lumenkit::camera::AutoZoomCameraOrthographic* Zoom() const;
  void SetHeroSpin(float degreesPerSecond) const;
  void SetGoblinMoving(bool moving) const;
  void PlayHero(std::string_view state) const;

  bool _cutScenePlaying = false;

  float _playerOriginalAngularSpeed = 0;
  float _playerOriginalRecoilForce = 0;
  float _originalPowerUpKillDropChance = 0;
  float _originalKillStreakDropChanceModifier = 0;
  float _firstGoblinOriginalSpeed = 0;

  bool _movingPlayer = false;
  engine::Vec3 _startCoordinates;
  engine::Vec3 _endCoordinates;
  float _speed = 0;

  bool _rotatingCamera = false;
  int _cameraRotationsLeft = 0;
  float _cameraRotationSpeed = 0;
  engine::Vec3 _cameraOriginalRotation;
  float _cameraRotatedDegrees = 0;

  engine::Ref<LivingBeing> _firstGoblinLivingBeing;
  engine::Ref<BasePowerUp> _medkit;
};

}  // namespace Whirlboom::CutScenes
