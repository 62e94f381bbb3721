/*
 * Applies each power-up's effect and undoes the lasting ones. BasePowerUp does the timing and
 * keeps the registry; it sends OnPickUp when a collected object is to take effect and OnWornOff
 * when its time ends. The two kinds that alter values copy the old ones into their own _original
 * fields at pick-up and write them back at wear-off, so the power-up object has to live until
 * then. The explosion and the med kit act once at pick-up and have nothing to undo.
 */
#include "run/power_ups/power_up_kinds.h"

#include "combat/living_being.h"
#include "combat/player_controller.h"
#include "platform/core/log.h"
#include "platform/data/loader.h"
#include "platform/data/reflect.h"

namespace Whirlboom::PowerUps {

// The alter flag, not the value beside it, decides whether a property changes, so 0 is a usable
// setting: alterRecoilForce with recoilForce 0 sets the recoil to 0. Without a PlayerController
// the reference stays empty, and OnWornOff then does nothing.
void AlterPlayerPropertiesPowerUp::OnPickUp(engine::Object* player) {
  PlayerController* pc = player ? player->GetComponent<PlayerController>() : nullptr;
  _playerController = engine::Ref<PlayerController>(pc);
  engine::Log::Info("Player picked up {0}", powerUpName);
  if (!pc) return;
  if (alterAngularSpeed) {
    // The old value is saved before it is overwritten. While a timed effect of the same name is
    // registered, BasePowerUp restarts its timer and sends no second OnPickUp; otherwise a speed
    // raised from 100 to 200 would be saved as 200 and never come back down.
    _originalAngularSpeed = pc->angularSpeed;
    pc->angularSpeed = angularSpeed;
  }
  if (alterRecoilForce) {
    _originalRecoilForce = pc->recoilForce;
    pc->recoilForce = recoilForce;
  }
}

void AlterPlayerPropertiesPowerUp::OnWornOff(engine::Object*) {
  PlayerController* pc = _playerController.get();
  if (!pc) return;
  if (alterAngularSpeed) pc->angularSpeed = _originalAngularSpeed;
  if (alterRecoilForce) pc->recoilForce = _originalRecoilForce;
}

// Each flag is handled on its own, so one power-up can change several weapon properties together
// and leave the others alone.
void AlterWeaponPropertiesPowerUp::OnPickUp(engine::Object* player) {
  PlayerController* pc = player ? player->GetComponent<PlayerController>() : nullptr;
  _playerController = engine::Ref<PlayerController>(pc);
  Weapon* w = pc ? pc->currentWeapon.get() : nullptr;
  if (!w) return;
  if (alterRange) {
    _originalRange = w->range;
    w->range = range;
  }
  if (alterDelayBetweenShotsSeconds) {
    _originalDelayBetweenShotsSeconds = w->delayBetweenShotsSeconds;
    w->delayBetweenShotsSeconds = delayBetweenShotsSeconds;
  }
  if (alterProjectileSpeed) {
    _originalProjectileSpeed = w->projectileSpeed;
    w->projectileSpeed = projectileSpeed;
  }
  if (alterProjectilesPerShot) {
    _originalProjectilesPerShot = w->projectilesPerShot;
    w->projectilesPerShot = projectilesPerShot;
  }
  if (alterSpreadRangeDegrees) {
    _originalSpreadRangeDegrees = w->spreadRangeDegrees;
    w->spreadRangeDegrees = spreadRangeDegrees;
  }
  if (alterDamage) {
    _originalDamage = w->damage;
    w->damage = damage;
  }
  if (alterProjectilePrefab) {
    _originalProjectilePrefab = w->projectilePrefab;
    w->projectilePrefab = projectilePrefab;
  }
  if (alterPierceThroughTimes) {
    _originalPierceThroughTimes = w->pierceThroughTimes;
    w->pierceThroughTimes = pierceThroughTimes;
  }
}

// The flags are read again to choose what to write back, so they must not change in between: a
// flag switched on after pick-up would restore a value that was never saved.
void AlterWeaponPropertiesPowerUp::OnWornOff(engine::Object*) {
  PlayerController* pc = _playerController.get();
  Weapon* w = pc ? pc->currentWeapon.get() : nullptr;  // the weapon current at wear-off
  if (!w) return;
  if (alterRange) w->range = _originalRange;
  if (alterDelayBetweenShotsSeconds)
    w->delayBetweenShotsSeconds = _originalDelayBetweenShotsSeconds;
  if (alterProjectileSpeed) w->projectileSpeed = _originalProjectileSpeed;
  if (alterProjectilesPerShot) w->projectilesPerShot = _originalProjectilesPerShot;
  if (alterSpreadRangeDegrees) w->spreadRangeDegrees = _originalSpreadRangeDegrees;
  if (alterDamage) w->damage = _originalDamage;
  if (alterProjectilePrefab) w->projectilePrefab = _originalProjectilePrefab;
  if (alterPierceThroughTimes) w->pierceThroughTimes = _originalPierceThroughTimes;
}

// The explosion takes the power-up's own position and rotation, not the hero's; without a template
// nothing happens.
void ExplosionPowerUp::OnPickUp(engine::Object*) {
  if (explosionPrefab)
    engine::Instantiate(explosionPrefab, transform().Position(), transform().Rotation());
}

void MedKitBasePowerUp::OnPickUp(engine::Object* player) {
  if (!player) return;
  if (auto* lb = player->GetComponent<LivingBeing>()) lb->Heal(1);
}

// The Op names have to match the strings that BasePowerUp passes to SendMessage.
WB_REGISTER_COMPONENT(AlterPlayerPropertiesPowerUp, "AlterPlayerPropertiesPowerUp") {
  t.Base<BasePowerUp>()
      .WB_FIELD(alterAngularSpeed)
      .WB_FIELD(angularSpeed)
      .WB_FIELD(alterRecoilForce)
      .WB_FIELD(recoilForce)
      .Op("OnPickUp", &AlterPlayerPropertiesPowerUp::OnPickUp)
      .Op("OnWornOff", &AlterPlayerPropertiesPowerUp::OnWornOff);
}

WB_REGISTER_COMPONENT(AlterWeaponPropertiesPowerUp, "AlterWeaponPropertiesPowerUp") {
  using P = AlterWeaponPropertiesPowerUp;
  t.Base<BasePowerUp>()
      .WB_FIELD(alterRange)
      .WB_FIELD(range)
      .WB_FIELD(alterDelayBetweenShotsSeconds)
      .WB_FIELD(delayBetweenShotsSeconds)
      .WB_FIELD(alterProjectileSpeed)
      .WB_FIELD(projectileSpeed)
      .WB_FIELD(alterProjectilesPerShot)
      .WB_FIELD(projectilesPerShot)
      .WB_FIELD(alterSpreadRangeDegrees)
      .WB_FIELD(spreadRangeDegrees)
      .WB_FIELD(alterDamage)
      .WB_FIELD(damage)
      .WB_FIELD(alterPierceThroughTimes)
      .WB_FIELD(pierceThroughTimes)
      .WB_FIELD(alterProjectilePrefab)
      .WB_FIELD(projectilePrefab)
      .Op("OnPickUp", &P::OnPickUp)
      .Op("OnWornOff", &P::OnWornOff);
}

WB_REGISTER_COMPONENT(ExplosionPowerUp, "ExplosionPowerUp") {
  t.Base<BasePowerUp>()
      .WB_FIELD(explosionPrefab)
      .Op("OnPickUp", &ExplosionPowerUp::OnPickUp)
      .Op("OnWornOff", &ExplosionPowerUp::OnWornOff);
}

WB_REGISTER_COMPONENT(MedKitBasePowerUp, "MedKitBasePowerUp") {
  t.Base<BasePowerUp>()
      .Op("OnPickUp", &MedKitBasePowerUp::OnPickUp)
      .Op("OnWornOff", &MedKitBasePowerUp::OnWornOff);
}

}  // namespace Whirlboom::PowerUps
