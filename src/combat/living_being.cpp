/*
 * Keeps a being's health and turns changes to it into events, poses, effects and activation. Start
 * checks the configured values before it fills health; from then on TakeDamage lowers it and calls
 * Kill at zero or below, and Revive is the way back, since Heal ignores the dead. The invincible
 * flag is shared: hits and revivals set it through MakeInvincibleForSeconds, a delayed
 * BecomeMortal clears it, and both TakeDamage and Kill do nothing while it is set.
 */
#include "combat/living_being.h"

#include <algorithm>
#include <stdexcept>

#include "audio/sound_manager.h"
#include "platform/core/random.h"
#include "platform/core/world.h"
#include "platform/data/event_binding.h"
#include "platform/data/loader.h"
#include "platform/data/reflect.h"

namespace Whirlboom {

void LivingBeing::Wake() {
  if (!animator) animator = engine::Ref<engine::Animator>(GetComponent<engine::Animator>());
}

void LivingBeing::Start() {
  // A bad configuration leaves health at 0: the being is dead from the outset.
  if (startingHealth == 0) throw std::runtime_error("Starting health must be greater than zero");
  if (defaultRevivalHealth == 0)
    throw std::runtime_error("Default revival health must be greater than zero");
  if (maxHealth < startingHealth)
    throw std::runtime_error("Max Health cannot be less than Starting health");
  health = static_cast<std::int32_t>(startingHealth);
}

void LivingBeing::TakeDamage(int damage) {
  if (invincible) return;
  if (health <= 0) return;
  health -= damage;
  // Raised with health already lowered but before death is decided. Heal does nothing at zero or
  // below, so a listener that undoes a fatal blow has to use Revive or set health itself.
  onDamageTaken.Raise(this);
  // A listener may have healed the blow.
  if (health <= 0) {
    Kill();
  } else if (invincibleAfterHurtTime > 0) {
    MakeInvincibleForSeconds(invincibleAfterHurtTime);
  }
  if (bloodDecalPrefab) {
    float angle = static_cast<float>(engine::Random::Range(0, 359));
    engine::Object* decal = engine::Instantiate(bloodDecalPrefab, transform().Position(), angle);
    float s = engine::Random::Range(0.8f, 1.2f);
    decal->transform.SetLocalScale({s, s, s});
  }
  if (playDamagedSound) Audio::PlaySoundIfAny(damagedSound);
}

void LivingBeing::Kill() {
  if (invincible) return;
  if (!setInactiveOnDeath) SetDeadPose(true);
  // Listeners run before the object is switched off.
  onDeath.Raise(this);
  if (setInactiveOnDeath) object().SetActive(false);
}

void LivingBeing::Heal(std::uint32_t healPoints) {
  if (health <= 0) return;
  // Summed in 64 bits, because a large unsigned heal could overflow 32. Health 90 plus 30 with a
  // maximum of 100 gives 120, stored as 100.
  std::int64_t sum = static_cast<std::int64_t>(health) + healPoints;
  health = static_cast<std::int32_t>(std::min<std::int64_t>(sum, maxHealth));
}

void LivingBeing::Revive() {
  Revive(defaultRevivalHealth);
}

void LivingBeing::Revive(std::uint32_t reviveHealthPoints) {
  if (health > 0) return;
  if (invincibleAfterRevivedTime > 0) MakeInvincibleForSeconds(invincibleAfterRevivedTime);
  health = static_cast<std::int32_t>(std::min(reviveHealthPoints, maxHealth));
  SetDeadPose(false);
  if (revivalAnimationPrefab)
    engine::Instantiate(revivalAnimationPrefab, transform().Position(), transform().Rotation());
  // Listeners see the restored health and the cleared pose, and run before an inactive object is
  // switched back on.
  onRevived.Raise(this);
  if (!object().ActiveSelf()) object().SetActive(true);
}

void LivingBeing::MakeInvincibleForSeconds(float seconds) {
  // A pending end is dropped so that it can't cut the new window short: 1 s started at 0 and 2 s
  // started at 0.5 ends at 2.5, not at 1.
  if (IsInvoking("BecomeMortal")) CancelInvoke("BecomeMortal");
  invincible = true;
  Invoke("BecomeMortal", seconds);
}

void LivingBeing::BecomeMortal() {
  invincible = false;
}

void LivingBeing::SetDeadPose(bool dead) {
  if (engine::Animator* a = animator.get()) a->SetBool(_animatorDeadBool, dead);
}

// Revive has two overloads, so each cast names the one to register.
WB_REGISTER_COMPONENT(LivingBeing, "LivingBeing") {
  t.WB_FIELD(startingHealth)
      .WB_FIELD(defaultRevivalHealth)
      .WB_FIELD(maxHealth)
      .WB_FIELD(invincibleAfterHurtTime)
      .WB_FIELD(invincibleAfterRevivedTime)
      .WB_FIELD(invincible)
      .WB_FIELD(animator)
      .WB_FIELD(_animatorDeadBool)
      .WB_FIELD(setInactiveOnDeath)
      .WB_FIELD(hitAnimationPrefab)
      .WB_FIELD(bloodDecalPrefab)
      .WB_FIELD(revivalAnimationPrefab)
      .WB_FIELD(damagedSound)
      .WB_FIELD(playDamagedSound)
      .WB_FIELD(onDeath)
      .WB_FIELD(onDamageTaken)
      .WB_FIELD(onRevived)
      .Op("TakeDamage", &LivingBeing::TakeDamage)
      .Op("Kill", &LivingBeing::Kill)
      .Op("Heal", &LivingBeing::Heal)
      .Op("Revive", static_cast<void (LivingBeing::*)()>(&LivingBeing::Revive))
      .Op("Revive", static_cast<void (LivingBeing::*)(std::uint32_t)>(&LivingBeing::Revive))
      .Op("MakeInvincibleForSeconds", &LivingBeing::MakeInvincibleForSeconds)
      .Op("BecomeMortal", &LivingBeing::BecomeMortal);
}

}  // namespace Whirlboom
