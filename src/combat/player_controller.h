// The hero's one input-driven component. The hero never stops spinning; holding the pointer
// slows time after a short delay, paid from a budget that kills refill; lifting it fires the
// current weapon along the hero's facing, and the recoil is the only thing that moves him.
#pragma once

#include <string>
#include <vector>

#include "combat/weapon.h"
#include "platform/animation/animator.h"
#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/physics/physics.h"
#include "prefs/player_weapons.h"

namespace Whirlboom {
class LivingBeing;
}

// One hero weapon per weapon kind, picked by the stored choice at wake.
struct WeaponTypeToObjectMap {
  Whirlboom::Storage::PlayerWeapons weaponType = Whirlboom::Storage::PlayerWeapons::Shotgun;
  engine::Ref<Weapon> weaponObject;
  std::string resolverLabel;
};

class PlayerController : public engine::Component {
 public:
  float angularSpeed = 150;
  float recoilForce = 60;
  float reloadTime = 0.5f;
  float slowMoAfterTime = 0.3f;
  float slowMotionScale = 0.2f;
  float maxSlowMotionTime = 2;

  engine::Event<> onFired;
  engine::Ref<Weapon> currentWeapon;
  engine::Ref<engine::Object> fireOriginPoint;
  engine::Ref<engine::Object> muzzleFlash;
  engine::Ref<engine::SpriteResolver> weaponSpriteResolver;
  std::vector<WeaponTypeToObjectMap> weaponTypesMap;

  float slowMotionLeft() const { return _slowMotionLeft; }
  bool isInSlowMotion() const { return _isInSlowMotion; }
  Whirlboom::LivingBeing* livingBeing() const;

  void Fire();
  void AwardWithSlowMo(float seconds);
  void EnterSlowMotion();
  void ExitSlowMotion();
  void SelectWeaponFromPreferences();

 protected:
  void Wake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  void SelectWeapon(const WeaponTypeToObjectMap& weaponInfo);

  float _slowMotionLeft = 0;
  bool _isInSlowMotion = false;
  float _timeToReload = 0;
  float _timeToEnterSlowMo = 0;
  engine::Ref<engine::Rigidbody2D> _rb2d;
  engine::Ref<engine::Animator> _animator;
  engine::Ref<Whirlboom::LivingBeing> _livingBeing;
};
