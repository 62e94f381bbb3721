// The intro's story, the steps of CutSceneDirector: the hero wakes up after a long night,
// finds he cannot stop spinning, is hit by a goblin, learns to time his shots, kills it and
// rides his weapon's recoil to the medkit it drops. Each step removes itself from the event
// that ran it, changes the arena, may start a dialogue and hooks its successor. The dialogues
// neither pause time nor touch the controls: the steps do both themselves.
#include "camera/auto_zoom_camera_orthographic.h"
#include "combat/enemy_ai.h"
#include "combat/living_being.h"
#include "combat/player_controller.h"
#include "platform/animation/animator.h"
#include "platform/core/time.h"
#include "platform/data/loader.h"
#include "platform/physics/physics.h"
#include "prefs/player_preferences.h"
#include "run/power_ups/base_power_up.h"
#include "run/reward_controller.h"
#include "story/cut_scene_dialogue.h"
#include "story/cut_scene_director.h"

namespace Whirlboom::CutScenes {

using Self = CutSceneDirector;

void CutSceneDirector::SayLines(std::initializer_list<std::string_view> lines) {
  // The lines are literals: the dialogue copies them into its own kept strings.
  if (CutSceneDialogue* d = dialog.get()) d->sayLines(lines, false, false, false, false);
}

void CutSceneDirector::ContinueIntroCutScene1() {
  onStoppedMovingPlayer.Remove(this, &Self::ContinueIntroCutScene1);
  PlayHero("stand_noweapon");
  SayLines({"Whoa, that was a long night.", "Well, hanging out at the bar was quite fun...",
            "...but it's time to get going."});
  if (CutSceneDialogue* d = dialog.get())
    d->onDialogsFinished.Add(this, &Self::ContinueIntroCutScene2);
}

void CutSceneDirector::ContinueIntroCutScene2() {
  if (CutSceneDialogue* d = dialog.get())
    d->onDialogsFinished.Remove(this, &Self::ContinueIntroCutScene2);
  _rotateCamera(-1, 50);
  SayLines({"Oh, what the heck...", "...the world is spinning!"});
  if (CutSceneDialogue* d = dialog.get())
    d->onDialogsFinished.Add(this, &Self::ContinueIntroCutScene3);
}

void CutSceneDirector::ContinueIntroCutScene3() {
  if (CutSceneDialogue* d = dialog.get())
    d->onDialogsFinished.Remove(this, &Self::ContinueIntroCutScene3);
  _cameraRotationsLeft = 1;
  StopCameraSpin();
  PlayHero("spin_noweapon");
  if (PlayerController* pc = playerController.get()) SetHeroSpin(pc->angularSpeed / 1.5f);
  SayLines({"Oh, wait. It's not the world...",
            "...it's me! Well, I guess I have to stop going to the bar so often."});
  if (CutSceneDialogue* d = dialog.get())
    d->onDialogsFinished.Add(this, &Self::ContinueIntroCutScene4);
}

void CutSceneDirector::ContinueIntroCutScene4() {
  if (CutSceneDialogue* d = dialog.get())
    d->onDialogsFinished.Remove(this, &Self::ContinueIntroCutScene4);
  if (_local::Scripts::EnemyAI* g = firstGoblin.get()) {
    g->object().SetActive(true);
    if (engine::Object* at = firstGoblinPosition.get())
      g->transform().SetPosition(at->transform.Position());
  }
  SetGoblinMoving(false);
  if (auto* zoom = Zoom()) {
    zoom->ResetToDefaultZoom();
    zoom->idleZoomEnabled = false;
  }
  SayLines({"Huh, what was that sound? Is anyone here?", "What the... Is that a... goblin?..",
            "Great. Not only I cannot stop from spinning, but now I am seeing things."});
  if (CutSceneDialogue* d = dialog.get())
    d->onDialogsFinished.Add(this, &Self::ContinueIntroCutScene5);
}

void CutSceneDirector::ContinueIntroCutScene5() {
  if (CutSceneDialogue* d = dialog.get())
    d->onDialogsFinished.Remove(this, &Self::ContinueIntroCutScene5);
  SetGoblinMoving(true);
  if (_local::Scripts::EnemyAI* g = firstGoblin.get()) g->speed *= 1.5f;
  if (_local::Scripts::MeleeAttack* melee = firstGoblinMeleeAttack.get())
    melee->knockBackForce /= 1.9f;
  // No dialogue: the story waits for the goblin's first hit (or any other hurt).
  if (LivingBeing* hero = HeroLivingBeing())
    hero->onDamageTaken.Add(this, &Self::ContinueIntroCutScene6);
}

void CutSceneDirector::ContinueIntroCutScene6(LivingBeing*) {
  if (LivingBeing* hero = HeroLivingBeing())
    hero->onDamageTaken.Remove(this, &Self::ContinueIntroCutScene6);
  SetGoblinMoving(false);
  if (engine::Rigidbody2D* rb = GoblinBody()) rb->SetVelocity({0, 0});
  SayLines({"Arghhh!!! That hurts! I don't think I can survive another hit like this.",
            "Omphh.. Why would you attack me?",
            "I don't know if you are real or not, but my shotgun is!"});
  if (CutSceneDialogue* d = dialog.get())
    d->onDialogsFinished.Add(this, &Self::ContinueIntroCutScene7);
}

void CutSceneDirector::ContinueIntroCutScene7() {
  // Nothing to remove when the resume path called it.
  if (CutSceneDialogue* d = dialog.get())
    d->onDialogsFinished.Remove(this, &Self::ContinueIntroCutScene7);
  // From here on an interrupted intro resumes at this step.
  Storage::PlayerPreferences::SetIntroPart1Played(true);
  if (auto* zoom = Zoom()) {
    zoom->ResetToDefaultZoom();
    zoom->idleZoomEnabled = false;
  }
  PlayHero("Player_Idle");
  SayLines({"Okay, since I cannot stop from spinning...",
            "I'll have to time the shot precisely to hit him."});
  if (CutSceneDialogue* d = dialog.get())
    d->onDialogsFinished.Add(this, &Self::ContinueIntroCutScene8);
}

void CutSceneDirector::ContinueIntroCutScene8() {
  if (CutSceneDialogue* d = dialog.get())
    d->onDialogsFinished.Remove(this, &Self::ContinueIntroCutScene8);
  if (PlayerController* pc = playerController.get()) {
    pc->angularSpeed = _playerOriginalAngularSpeed / 1.5f;
    pc->recoilForce = _playerOriginalRecoilForce * 0.5f;
  }
  if (_local::Scripts::EnemyAI* g = firstGoblin.get()) g->speed *= 0.5f;
  SetGoblinMoving(true);
  // The tip screen's closing (scene data) gives the controls and lets time run again.
  engine::Time::SetTimeScale(0);
  if (engine::Object* tip = tipScreen.get()) tip->SetActive(true);
  if (RewardController* r = rewardController.get()) {
    r->killStreakDropChanceModifier = 0;
    r->powerUpKillDropChance = 0;
  }
  // No dialogue: the story waits for the player to kill the goblin.
  _firstGoblinLivingBeing = engine::Ref<LivingBeing>(GoblinLivingBeing());
  if (LivingBeing* goblin = _firstGoblinLivingBeing.get())
    goblin->onDeath.Add(this, &Self::ContinueIntroCutScene9);
}

void CutSceneDirector::ContinueIntroCutScene9(LivingBeing*) {
  if (LivingBeing* goblin = _firstGoblinLivingBeing.get())
    goblin->onDeath.Remove(this, &Self::ContinueIntroCutScene9);
  PlayerController* pc = playerController.get();
  if (pc) {
    pc->SetEnabled(false);
    pc->angularSpeed = _playerOriginalAngularSpeed;
    pc->recoilForce = _playerOriginalRecoilForce;
  }
  SetHeroSpin(_playerOriginalAngularSpeed);
  // The medkit lies one unit from the hero, on the side where the goblin fell.
  if (engine::Object* hero = Hero(); hero && medkitPrefab) {
    engine::Vec3 towardsGoblin;
    if (_local::Scripts::EnemyAI* g = firstGoblin.get())
      towardsGoblin = (g->transform().Position() - hero->transform.Position()).Normalized();
    const engine::Vec3 from = pc ? pc->transform().Position() : hero->transform.Position();
    engine::Object* copy = engine::Instantiate(medkitPrefab, from + towardsGoblin);
    _medkit = engine::Ref<BasePowerUp>(copy ? copy->GetComponent<BasePowerUp>() : nullptr);
    if (BasePowerUp* m = _medkit.get()) m->doesNotDisappear = true;
  }
  SayLines({"You asked for it.", "Seems like he dropped a medkit. Now if I only could reach it...",
            "I cannot walk due to my condition, but I can use my shotgun recoil to get it!",
            "I just have to shoot in the opposite direction from the medkit."});
  if (CutSceneDialogue* d = dialog.get())
    d->onDialogsFinished.Add(this, &Self::ContinueIntroCutScene10);
}

void CutSceneDirector::ContinueIntroCutScene10() {
  if (CutSceneDialogue* d = dialog.get())
    d->onDialogsFinished.Remove(this, &Self::ContinueIntroCutScene10);
  if (PlayerController* pc = playerController.get()) {
    pc->recoilForce = _playerOriginalRecoilForce;
    pc->SetEnabled(true);
  }
  // No dialogue: the story waits until the hero reaches the medkit by recoil. A hero who
  // drifted onto it during the dialogue has it already: waiting would never end.
  BasePowerUp* m = _medkit.get();
  if (!m || m->IsPickedUp()) {
    ContinueIntroCutScene11(m);
    return;
  }
  m->onPowerUpPickedUp.Add(this, &Self::ContinueIntroCutScene11);
}

void CutSceneDirector::ContinueIntroCutScene11(BasePowerUp*) {
  if (BasePowerUp* m = _medkit.get())
    m->onPowerUpPickedUp.Remove(this, &Self::ContinueIntroCutScene11);
  if (PlayerController* pc = playerController.get()) pc->SetEnabled(false);
  if (auto* zoom = Zoom()) zoom->idleZoomEnabled = true;
  SetHeroSpin(_playerOriginalAngularSpeed);
  if (PlayerController* pc = playerController.get()) pc->recoilForce = _playerOriginalRecoilForce;
  SayLines({"Oh I feel much better now. Huh, that sound again?",
            "Well, I guess I am not alone here. Bring it on!"});
  // When this dialogue is dismissed the intro ends.
  if (CutSceneDialogue* d = dialog.get())
    d->onDialogsFinished.Add(this, &Self::IntroSceneEndHandler);
}

}  // namespace Whirlboom::CutScenes
