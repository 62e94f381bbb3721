// The four kinds of power-up. Each adds only its effect to the shared behaviour of BasePowerUp,
// as receivers of the "OnPickUp" and "OnWornOff" messages (the argument is the hero's object).
#pragma once

#include "platform/data/template_ref.h"
#include "run/power_ups/base_power_up.h"

class PlayerController;

namespace Whirlboom::PowerUps {

// Changes the hero's spin and recoil for a while.
class AlterPlayerPropertiesPowerUp : public BasePowerUp {
 public:
  bool alterAngularSpeed = false;
  float angularSpeed = 0;
  bool alterRecoilForce = false;
  float recoilForce = 0;

  void OnPickUp(engine::Object* player);
  void OnWornOff(engine::Object* player);

 private:
  float _originalAngularSpeed = 0;
  float _originalRecoilForce = 0;
  engine::Ref<PlayerController> _playerController;
};

// Changes the hero's current weapon for a while.
class AlterWeaponPropertiesPowerUp : public BasePowerUp {
 public:
  bool alterRange = false;
  float range = 0;
  bool alterDelayBetweenShotsSeconds = false;
  float delayBetweenShotsSeconds = 0;
  bool alterProjectileSpeed = false;
  float projectileSpeed = 0;
  bool alterProjectilesPerShot = false;
  int projectilesPerShot = 0;
  bool alterSpreadRangeDegrees = false;
  float spreadRangeDegrees = 0;
  bool alterDamage = false;
  int damage = 0;
  bool alterPierceThroughTimes = false;
  int pierceThroughTimes = 0;
  bool alterProjectilePrefab = false;
  engine::TemplateRef projectilePrefab;

  void OnPickUp(engine::Object* player);
  void OnWornOff(engine::Object* player);

 private:
  float _originalRange = 0;
  float _originalDelayBetweenShotsSeconds = 0;
  float _originalProjectileSpeed = 0;
  int _originalProjectilesPerShot = 0;
  float _originalSpreadRangeDegrees = 0;
  int _originalDamage = 0;
  int _originalPierceThroughTimes = 0;
  engine::TemplateRef _originalProjectilePrefab;
  engine::Ref<PlayerController> _playerController;
};

// Sets off an explosion where it lay.
class ExplosionPowerUp : public BasePowerUp {
 public:
  engine::TemplateRef explosionPrefab;
  void OnPickUp(engine::Object* player);
  void OnWornOff(engine::Object* player) {}
};

// Heals the hero by one point (the dead are not healed).
class MedKitBasePowerUp : public BasePowerUp {
 public:
  void OnPickUp(engine::Object* player);
  void OnWornOff(engine::Object* player) {}
};

}  // namespace Whirlboom::PowerUps
