/*
 * Supplies the entry, the scripted motions, the shared helpers and the ending that the story steps
 * are built on. Wake records the tunable values the steps later change, PlayIntroCutScene freezes
 * play and picks the walk or the resume routine, and Update drives the walk and the camera spin
 * until each raises its event or is stopped. IntroSceneEndHandler writes the recorded values back,
 * so Wake has to run before a step alters them. References are looked up again at each use and
 * tested for null, so an absent object skips its own part.
 */
#include "story/cut_scene_director.h"

#include <cmath>

#include "audio/music_manager.h"
#include "camera/auto_zoom_camera_orthographic.h"
#include "combat/enemy_ai.h"
#include "combat/enemy_spawner.h"
#include "combat/living_being.h"
#include "combat/player_controller.h"
#include "platform/animation/animator.h"
#include "platform/core/format.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/data/event_binding.h"
#include "platform/data/reflect.h"
#include "platform/physics/physics.h"
#include "platform/render/components.h"
#include "prefs/player_preferences.h"
#include "run/power_ups/base_power_up.h"
#include "run/reward_controller.h"
#include "story/cut_scene_dialogue.h"

namespace Whirlboom::CutScenes {

using engine::Vec3;
using Storage::PlayerPreferences;

namespace {

// Out of sight, beyond the walls, until the story calls the goblin in.
constexpr Vec3 kGoblinParking{-30, -30, 0};
// Where a resumed intro finds the goblin and the hero: as they stood at the first hit.
constexpr Vec3 kResumeGoblinPosition{-0.8354206f, 5.099048f, 0};
constexpr float kResumeGoblinAngle = 29.169f;
constexpr Vec3 kResumeHeroPosition{2.203859f, 6.140496f, 0};

// Does nothing while no music manager exists, so the intro can run without sound.
void RequestMusic(Audio::MusicType type) {
  if (Audio::MusicManager* m = Audio::MusicManager::instance())
    m->PlayTrackTypeIfNotAlreadyPlaying(type);
}

}  // namespace

// An absent reference is only reported, not fatal. The names are gathered first so that one
// warning lists them together, for example "dialog, camera".
void CutSceneDirector::Wake() {
  std::string missing;
  auto need = [&missing](bool present, const char* name) {
    if (present) return;
    if (!missing.empty()) missing += ", ";
    missing += name;
  };
  need(static_cast<bool>(dialog), "dialog");
  need(static_cast<bool>(playerAnimator), "playerAnimator");
  need(static_cast<bool>(playerController), "playerController");
  need(static_cast<bool>(enemySpawner), "enemySpawner");
  need(static_cast<bool>(firstGoblin), "firstGoblin");
  need(static_cast<bool>(camera), "camera");
  need(static_cast<bool>(rewardController), "rewardController");
  need(static_cast<bool>(medkitPrefab), "medkitPrefab");
  if (!missing.empty())
    engine::Log::Warning(
        engine::Format("CutSceneDirector on '{0}' lacks {1}: the intro cannot play through",
                       object().Path(), missing));

  // Step 8 derives its slower spin and weaker recoil from these recorded numbers instead of from
  // the current ones, so a recoil of 10 becomes 5 however often it is set.
  if (PlayerController* pc = playerController.get()) {
    _playerOriginalAngularSpeed = pc->angularSpeed;
    _playerOriginalRecoilForce = pc->recoilForce;
  }
  if (RewardController* r = rewardController.get()) {
    _originalPowerUpKillDropChance = r->powerUpKillDropChance;
    _originalKillStreakDropChanceModifier = r->killStreakDropChanceModifier;
  }
  // Unlike the hero's values, the goblin's speed is multiplied in place by the steps, so this copy
  // is the only way back to it.
  if (_local::Scripts::EnemyAI* g = firstGoblin.get()) _firstGoblinOriginalSpeed = g->speed;
}

void CutSceneDirector::PlayIntroCutScene() {
  if (PlayerPreferences::IntroFinished()) {
    engine::Log::Info("Player already finished intro. Skipping.");
    return;
  }
  // A second start would hook every step twice and overlap the dialogues.
  if (_cutScenePlaying) {
    engine::Log::Warning("The intro is already playing; ignoring another start");
    return;
  }
  RequestMusic(Audio::MusicType::Tutorial);
  if (engine::Object* pause = pauseButton.get()) pause->SetActive(false);
  _cutScenePlaying = true;
  // The hero stays without controls through the opening steps; the spawner stays off until
  // IntroSceneEndHandler, so the scripted fight is not joined by spawned enemies.
  if (PlayerController* pc = playerController.get()) pc->SetEnabled(false);
  if (EnemySpawner* s = enemySpawner.get()) s->SetEnabled(false);

  // Step 7 stores this flag. The routine calls that step directly, so the walk, its event and
  // steps 1 to 6 are bypassed.
  if (PlayerPreferences::IntroPart1Played()) {
    StartRoutine(RestartFromStep7());
    return;
  }
  // With its AI off the goblin cannot walk in from the parking place; step 4 moves it to its
  // marker and step 5 switches it on.
  if (_local::Scripts::EnemyAI* g = firstGoblin.get()) {
    g->SetEnabled(false);
    g->transform().SetPosition(kGoblinParking);
  }
  if (introWalkStart && introWalkEnd)
    _movePlayerToLocation(introWalkStart->transform, introWalkEnd->transform, 0.5f, "walk_noweapon",
                          0);
  // Adding the listener after the walk has begun misses nothing: the call above only sets state,
  // and the event is raised from a later Update.
  onStoppedMovingPlayer.Add(this, &CutSceneDirector::ContinueIntroCutScene1);
}

// Both ends get defaultZ in place of their own z, so the walk stays in one plane. Without a hero
// the walking flag is still set, and StepWalk clears it on the next update.
void CutSceneDirector::_movePlayerToLocation(const engine::Transform& startPosition,
                                             const engine::Transform& endPosition, float speed,
                                             std::string_view animationName, float defaultZ) {
  const Vec3 start = startPosition.Position();
  const Vec3 end = endPosition.Position();
  _startCoordinates = {start.x, start.y, defaultZ};
  _endCoordinates = {end.x, end.y, defaultZ};
  _movingPlayer = true;
  _speed = speed;
  engine::Object* hero = Hero();
  if (!hero) return;
  const Vec3 d = _endCoordinates - _startCoordinates;
  // The angle is measured from the x axis: a walk straight up, d = (0, 2), gives 90 degrees.
  hero->transform.SetRotation(std::atan2(d.y, d.x) * engine::kRad2Deg);
  hero->transform.SetPosition(_startCoordinates);
  if (!animationName.empty()) PlayHero(animationName);
}

void CutSceneDirector::_rotateCamera(int fullRotations, float speed) {
  engine::Camera* cam = camera.get();
  if (!cam) return;
  // Saved before the first turn because StopCameraSpin writes it back. Starting a spin while
  // another runs would save a tilted camera as the original.
  _cameraOriginalRotation = cam->transform().LocalEulerAngles();
  _cameraRotationSpeed = speed;
  _cameraRotationsLeft = fullRotations;
  _rotatingCamera = true;
  _cameraRotatedDegrees = 0;
}

void CutSceneDirector::Update() {
  if (_movingPlayer) StepWalk();
  if (_rotatingCamera) StepCameraSpin();
}

void CutSceneDirector::StepWalk() {
  engine::Object* hero = Hero();
  if (!hero) {
    _movingPlayer = false;
    return;
  }
  const Vec3 at = hero->transform.Position();
  // At the intro's speed of 0.5 the walk stops 0.75 units short. The stopping zone is three
  // seconds of walking across, so an ordinary frame cannot step over it.
  if (engine::Vec2::Distance(at.xy(), _endCoordinates.xy()) <= _speed * 1.5f) {
    // Cleared before the raise, so that a listener may start another walk without having its flag
    // wiped afterwards.
    _movingPlayer = false;
    onStoppedMovingPlayer.Raise();
    return;
  }
  // The direction comes from the stored ends, not from where the hero is now, so a hero pushed off
  // the line keeps walking parallel to it.
  const Vec3 direction = (_endCoordinates - _startCoordinates).Normalized();
  hero->transform.SetPosition(at + direction * (_speed * engine::Time::DeltaTime()));
}

void CutSceneDirector::StepCameraSpin() {
  engine::Camera* cam = camera.get();
  if (!cam) {
    _rotatingCamera = false;
    return;
  }
  const float turn = _cameraRotationSpeed * engine::Time::DeltaTime();
  Vec3 angles = cam->transform().LocalEulerAngles();
  angles.z += turn;
  cam->transform().SetLocalEulerAngles(angles);
  // The sum is signed and the test below takes its absolute value, so a negative speed counts
  // turns too. The count is tested first, which also keeps a count of 0 out of the division.
  _cameraRotatedDegrees += turn;
  // A counted spin ends after its turns; one below 1 turns until the story stops it.
  if (_cameraRotationsLeft >= 1 &&
      std::fabs(_cameraRotatedDegrees) / (static_cast<float>(_cameraRotationsLeft) * 360.0f) >
          1.0f) {
    // A count of 2 gets here once the sum passes 720 degrees, after about 14.4 seconds at a speed
    // of 50. The angles are restored before the event, so a listener that starts a new spin saves
    // the right ones.
    StopCameraSpin();
    onStoppedRotatingCamera.Raise();
  }
}

// Relies on the angles _rotateCamera saved, so a spin must have been started before. It raises no
// event; step 3 uses it to end the endless spin.
void CutSceneDirector::StopCameraSpin() {
  _rotatingCamera = false;
  if (engine::Camera* cam = camera.get())
    cam->transform().SetLocalEulerAngles(_cameraOriginalRotation);
}

// Rebuilds what the skipped steps would have left behind: a goblin standing near a spinning,
// wounded hero. The pointers are fetched anew after the wait, since objects may have gone in the
// meantime.
engine::Routine CutSceneDirector::RestartFromStep7() {
  if (_local::Scripts::EnemyAI* g = firstGoblin.get()) {
    g->SetEnabled(false);
    g->transform().SetPosition(kResumeGoblinPosition);
    g->transform().SetEulerAngles({0, 0, kResumeGoblinAngle});
    if (engine::Animator* a = GoblinAnimator()) a->Play("Walk");
  }
  if (engine::Object* hero = Hero()) hero->transform.SetPosition(kResumeHeroPosition);
  // The same reduced spin as in step 3: an angular speed of 180 would give 120.
  if (PlayerController* pc = playerController.get()) SetHeroSpin(pc->angularSpeed / 1.5f);
  engine::Log::Info("Restarting intro from step 7");
  co_await engine::WaitSeconds{1};
  // Stopping the animator after a second of "Walk" freezes the goblin in mid-stride, as
  // SetGoblinMoving(false) does in step 6.
  if (engine::Animator* a = GoblinAnimator()) a->SetEnabled(false);
  // Replaces the goblin's first hit. Step 6 is not listening on this path, so the damage starts no
  // dialogue and step 7 has to be called by hand.
  if (LivingBeing* lb = HeroLivingBeing()) lb->TakeDamage(1);
  ContinueIntroCutScene7();
}

void CutSceneDirector::IntroSceneEndHandler() {
  RequestMusic(Audio::MusicType::Gameplay);
  // Without this the end of a later dialogue would run the whole ending again.
  if (CutSceneDialogue* d = dialog.get())
    d->onDialogsFinished.Remove(this, &CutSceneDirector::IntroSceneEndHandler);
  PlayerPreferences::SetIntroFinished(true);
  engine::Log::Info("INTRO ended");
  // Steps 5 and 8 leave the speed at 1.5 x 0.5 = 0.75 of the original, a resumed intro at 0.5, so
  // the recorded value is assigned rather than a factor undone.
  if (_local::Scripts::EnemyAI* g = firstGoblin.get()) g->speed = _firstGoblinOriginalSpeed;
  PlayHero("Player_Idle");
  if (EnemySpawner* s = enemySpawner.get()) s->SetEnabled(true);
  if (_local::Scripts::EnemyAI* g = firstGoblin.get()) g->object().SetActive(true);
  PlayerController* pc = playerController.get();
  if (pc) pc->SetEnabled(true);
  if (auto* zoom = Zoom()) zoom->idleZoomEnabled = true;
  if (pc) {
    pc->angularSpeed = _playerOriginalAngularSpeed;
    pc->recoilForce = _playerOriginalRecoilForce;
  }
  if (engine::Object* hero = Hero()) {
    Vec3 p = hero->transform.Position();
    hero->transform.SetPosition({p.x, p.y, 0});
  }
  if (engine::Object* pause = pauseButton.get()) pause->SetActive(true);
  // Cleared before OnIntroEnded, so its listeners already see the intro as over and find the
  // values restored.
  _cutScenePlaying = false;
  // Step 8 sets both chances to 0 so that the tutorial kill yields no random drop beside the
  // scripted medkit.
  if (RewardController* r = rewardController.get()) {
    r->killStreakDropChanceModifier = _originalKillStreakDropChanceModifier;
    r->powerUpKillDropChance = _originalPowerUpKillDropChance;
  }
  OnIntroEnded.Raise();
}

BasePowerUp* CutSceneDirector::medkit() const {
  return _medkit.get();
}

engine::Object* CutSceneDirector::Hero() const {
  engine::Animator* a = playerAnimator.get();
  return a ? &a->object() : nullptr;
}

engine::Rigidbody2D* CutSceneDirector::HeroBody() const {
  engine::Object* hero = Hero();
  return hero ? hero->GetComponent<engine::Rigidbody2D>() : nullptr;
}

LivingBeing* CutSceneDirector::HeroLivingBeing() const {
  PlayerController* pc = playerController.get();
  return pc ? pc->livingBeing() : nullptr;
}

LivingBeing* CutSceneDirector::GoblinLivingBeing() const {
  _local::Scripts::EnemyAI* g = firstGoblin.get();
  return g ? g->GetComponent<LivingBeing>() : nullptr;
}

engine::Animator* CutSceneDirector::GoblinAnimator() const {
  LivingBeing* lb = GoblinLivingBeing();
  return lb ? lb->animator.get() : nullptr;
}

engine::Rigidbody2D* CutSceneDirector::GoblinBody() const {
  _local::Scripts::EnemyAI* g = firstGoblin.get();
  return g ? g->GetComponent<engine::Rigidbody2D>() : nullptr;
}

lumenkit::camera::AutoZoomCameraOrthographic* CutSceneDirector::Zoom() const {
  engine::Camera* cam = camera.get();
  return cam ? cam->GetComponent<lumenkit::camera::AutoZoomCameraOrthographic>() : nullptr;
}

// Sets the body's velocity directly, leaving the controller's angularSpeed alone, so it works
// while the controls are disabled.
void CutSceneDirector::SetHeroSpin(float degreesPerSecond) const {
  if (engine::Rigidbody2D* rb = HeroBody()) rb->SetAngularVelocity(degreesPerSecond);
}

// Switches the animation and the AI together, so a halted goblin holds its pose. The body's
// velocity is untouched, which is why step 6 zeroes it separately.
void CutSceneDirector::SetGoblinMoving(bool moving) const {
  if (engine::Animator* a = GoblinAnimator()) a->SetEnabled(moving);
  if (_local::Scripts::EnemyAI* g = firstGoblin.get()) g->SetEnabled(moving);
}

void CutSceneDirector::PlayHero(std::string_view state) const {
  if (engine::Animator* a = playerAnimator.get()) a->Play(state);
}

// The two motion events are not registered: they link steps in code, while OnIntroEnded can be
// bound in scene data.
WB_REGISTER_COMPONENT(CutSceneDirector, "CutSceneDirector") {
  t.WB_FIELD(dialog)
      .WB_FIELD(playerAnimator)
      .WB_FIELD(playerController)
      .WB_FIELD(enemySpawner)
      .WB_FIELD(firstGoblin)
      .WB_FIELD(firstGoblinMeleeAttack)
      .WB_FIELD(camera)
      .WB_FIELD(pauseButton)
      .WB_FIELD(rewardController)
      .WB_FIELD(tipScreen)
      .WB_FIELD(introWalkStart)
      .WB_FIELD(introWalkEnd)
      .WB_FIELD(firstGoblinPosition)
      .WB_FIELD(medkitPrefab)
      .WB_FIELD(OnIntroEnded)
      .Op("PlayIntroCutScene", &CutSceneDirector::PlayIntroCutScene);
}

}  // namespace Whirlboom::CutScenes
