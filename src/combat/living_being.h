// Health of the hero, every goblin and the boss: damage, a short invincibility after a hit or a
// revival, death, healing and revival, announced through events.
#pragma once

#include <cstdint>
#include <string>

#include "audio/sound_effect_type.h"
#include "platform/animation/animator.h"
#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/data/template_ref.h"

namespace Whirlboom {

class LivingBeing;

class LivingBeingDeathEvent : public engine::Event<LivingBeing*> {};
class LivingBeingTookDamageEvent : public engine::Event<LivingBeing*> {};
class LivingBeingRevivedEvent : public engine::Event<LivingBeing*> {};

class LivingBeing : public engine::Component {
 public:
  std::uint32_t startingHealth = 0;
  std::uint32_t defaultRevivalHealth = 0;
  std::uint32_t maxHealth = 0;
  float invincibleAfterHurtTime = 0;
  float invincibleAfterRevivedTime = 0;
  bool invincible = false;

  LivingBeingDeathEvent onDeath;
  LivingBeingTookDamageEvent onDamageTaken;
  LivingBeingRevivedEvent onRevived;
  // (A death cry is a template's: a SoundEffectPlayer bound to onDeath in data.)

  // Taken from the same object at wake when data leaves it empty.
  engine::Ref<engine::Animator> animator;
  std::string _animatorDeadBool = "isDead";
  bool setInactiveOnDeath = true;
  // 0 until start; never clamped, so it can go below zero.
  std::int32_t health = 0;

  engine::TemplateRef hitAnimationPrefab;
  engine::TemplateRef bloodDecalPrefab;
  engine::TemplateRef revivalAnimationPrefab;
  Audio::SoundEffectType damagedSound = Audio::SoundEffectType::ShotgunShot;
  bool playDamagedSound = false;

  bool IsAlive() const { return health > 0; }
  void TakeDamage(int damage);
  void Kill();
  void Heal(std::uint32_t healPoints);
  void Revive(std::uint32_t reviveHealthPoints);
  void Revive();
  void MakeInvincibleForSeconds(float seconds);
  void BecomeMortal();

 protected:
  void Wake() override;
  void Start() override;

 private:
  void SetDeadPose(bool dead);
};

}  // namespace Whirlboom
