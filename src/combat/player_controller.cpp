/*
 * Turns the pointer and the frame time into spin, slow motion and shots. Update handles a dead
 * hero first and returns; otherwise it counts down the reload, treats a held pointer as slow
 * motion and a released one as a shot through Fire. _isInSlowMotion changes together with the
 * global time scale, and _slowMotionLeft is the budget that Update drains and AwardWithSlowMo tops
 * up. The weapon comes from the stored preference, matched against weaponTypesMap at wake.
 */
#include "combat/player_controller.h"

#include <algorithm>

#include "audio/sound_manager.h"
#include "combat/living_being.h"
#include "platform/core/input.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/data/reflect.h"
#include "prefs/player_preferences.h"

using engine::Time;

void PlayerController::Wake() {
  _rb2d = engine::Ref<engine::Rigidbody2D>(GetComponent<engine::Rigidbody2D>());
  _animator = engine::Ref<engine::Animator>(GetComponent<engine::Animator>());
  _livingBeing = engine::Ref<Whirlboom::LivingBeing>(GetComponent<Whirlboom::LivingBeing>());
  _slowMotionLeft = maxSlowMotionTime;
  SelectWeaponFromPreferences();
}

Whirlboom::LivingBeing* PlayerController::livingBeing() const {
  return _livingBeing.get();
}

void PlayerController::OnEnable() {
  Time::SetTimeScale(1);
  _isInSlowMotion = false;
}

// The time scale is global, so without this reset the slowdown would outlast a controller disabled
// in the middle of it.
void PlayerController::OnDisable() {
  Time::SetTimeScale(1);
  _isInSlowMotion = false;
}

void PlayerController::Update() {
  Whirlboom::LivingBeing* being = _livingBeing.get();
  engine::Rigidbody2D* rb = _rb2d.get();
  const float dt = Time::DeltaTime();
  if (being && !being->IsAlive()) {
    if (_isInSlowMotion) {
      engine::Log::Info("Player is dead, exiting SlowMotion");
      Time::SetTimeScale(1);
      _isInSlowMotion = false;
      _timeToEnterSlowMo = slowMoAfterTime;
    }
    // The dead hero neither moves nor collides; the first frame alive brings him back.
    if (rb && rb->Simulated()) rb->SetSimulated(false);
    // Nothing below runs for the dead: the reload doesn't count down and a release fires nothing.
    return;
  }
  if (rb && !rb->Simulated()) rb->SetSimulated(true);
  if (_timeToReload > 0) _timeToReload -= dt;

  if (engine::Input::PointerHeld()) {
    if (_isInSlowMotion) {
      _slowMotionLeft -= dt;
      if (_slowMotionLeft <= 0) {
        _slowMotionLeft = 0;
        Time::SetTimeScale(1);
        _isInSlowMotion = false;
      }
    } else if (_slowMotionLeft > 0) {
      // Once spent, the delay stays spent for the rest of the hold, so an award given after the
      // budget ran out brings slow motion back on the next held frame.
      _timeToEnterSlowMo -= dt;
      if (_timeToEnterSlowMo <= 0) {
        Time::SetTimeScale(slowMotionScale);
        _isInSlowMotion = true;
      }
    }
  } else {
    _timeToEnterSlowMo = slowMoAfterTime;
  }

  if (engine::Input::PointerReleased()) {
    // Time returns to normal on release even when the reload still blocks the shot.
    Time::SetTimeScale(1);
    _isInSlowMotion = false;
    if (_timeToReload <= 0) {
      Fire();
      _timeToReload = reloadTime;  // also after a refused shot
    }
  }

  // Set again on each living frame, so a change of spin from a collision doesn't last.
  if (rb) rb->SetAngularVelocity(angularSpeed);
}

void PlayerController::Fire() {
  Weapon* weapon = currentWeapon.get();
  if (!weapon) return;
  engine::Object* origin = fireOriginPoint.get();
  engine::Vec2 from = origin ? origin->transform.Position().xy() : transform().Position().xy();
  // A refusal by the weapon ends it here, with no animation, recoil, event or sound.
  if (!weapon->Fire(from, transform().Right())) return;
  if (engine::Animator* a = _animator.get()) a->Play("Player_Fire");
  // The impulse is in the hero's own axes: minus x is straight back from transform().Right(), the
  // direction of the shot.
  if (engine::Rigidbody2D* rb = _rb2d.get()) rb->AddRelativeImpulse({-recoilForce, 0});
  onFired.Raise();
  Whirlboom::Audio::PlaySoundIfAny(weapon->shootSoundType);
}

void PlayerController::AwardWithSlowMo(float seconds) {
  // With 1.5 s left and a maximum of 2, an award of 1 s gives 2, not 2.5.
  _slowMotionLeft = std::min(_slowMotionLeft + seconds, maxSlowMotionTime);
}

// Doesn't look at the budget; Update drains it only while the pointer is held, and a release ends
// the slowdown.
void PlayerController::EnterSlowMotion() {
  Time::SetTimeScale(slowMotionScale);
  _isInSlowMotion = true;
}

void PlayerController::ExitSlowMotion() {
  Time::SetTimeScale(1);
  _isInSlowMotion = false;
}

void PlayerController::SelectWeaponFromPreferences() {
  using Whirlboom::Storage::PlayerPreferences;
  auto selected = PlayerPreferences::SelectedWeapon();
  // The first entry of the right kind wins, so a duplicate further down is ignored.
  for (const WeaponTypeToObjectMap& entry : weaponTypesMap) {
    if (entry.weaponType == selected) {
      SelectWeapon(entry);
      return;
    }
  }
  throw std::runtime_error(engine::Format(
      "Selected weapon {0} not found in players weapon mapping!", engine::EnumName(selected)));
}

void PlayerController::SelectWeapon(const WeaponTypeToObjectMap& weaponInfo) {
  currentWeapon = weaponInfo.weaponObject;
  if (engine::SpriteResolver* r = weaponSpriteResolver.get())
    r->SetCategoryAndLabel("weapon", weaponInfo.resolverLabel);
  if (engine::Object* flash = muzzleFlash.get())
    flash->SetActive(weaponInfo.weaponType != Whirlboom::Storage::PlayerWeapons::Crossbow);
  engine::Log::Info("Selected Weapon: " + weaponInfo.resolverLabel);
}

WB_REGISTER_RECORD(WeaponTypeToObjectMap, "WeaponTypeToObjectMap") {
  t.WB_FIELD(weaponType).WB_FIELD(weaponObject).WB_FIELD(resolverLabel);
}

WB_REGISTER_COMPONENT(PlayerController, "PlayerController") {
  t.WB_FIELD(angularSpeed)
      .WB_FIELD(recoilForce)
      .WB_FIELD(reloadTime)
      .WB_FIELD(slowMoAfterTime)
      .WB_FIELD(slowMotionScale)
      .WB_FIELD(maxSlowMotionTime)
      .WB_FIELD(currentWeapon)
      .WB_FIELD(fireOriginPoint)
      .WB_FIELD(muzzleFlash)
      .WB_FIELD(weaponSpriteResolver)
      .WB_FIELD(weaponTypesMap)
      .Op("Fire", &PlayerController::Fire)
      .Op("AwardWithSlowMo", &PlayerController::AwardWithSlowMo)
      .Op("EnterSlowMotion", &PlayerController::EnterSlowMotion)
      .Op("ExitSlowMotion", &PlayerController::ExitSlowMotion);
}
