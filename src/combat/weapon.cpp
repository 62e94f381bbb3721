/*
 * Launches a weapon's projectiles and limits how often it may do so. Fire refuses without ammo or
 * while waitTillNextShotSeconds is above zero; otherwise it copies the template once per
 * projectile, passes its own numbers on and lets each copy fly. PhysicsStep runs the wait down to
 * zero, and Start fills the ammo.
 */
#include "combat/weapon.h"

#include <cmath>
#include <limits>
#include <stdexcept>

#include "combat/projectile.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/data/event_binding.h"
#include "platform/data/loader.h"
#include "platform/data/reflect.h"

namespace {

// Converting a float outside int's range is undefined in C++, so the nearest limit is returned
// instead, and 0 for 0/0.
int SaturatingQuotient(float numerator, float denominator) {
  float q = numerator / denominator;
  if (std::isnan(q)) return 0;
  if (q >= static_cast<float>(std::numeric_limits<int>::max()))
    return std::numeric_limits<int>::max();
  if (q <= static_cast<float>(std::numeric_limits<int>::min()))
    return std::numeric_limits<int>::min();
  return static_cast<int>(q);
}

}  // namespace

// A spread of 30 degrees gives 3 (3.33 cut off), and a spread of 0 gives the largest int.
int Weapon::Accuracy() const {
  return SaturatingQuotient(100.0f, spreadRangeDegrees);
}
int Weapon::RateOfFire() const {
  return SaturatingQuotient(1.0f, delayBetweenShotsSeconds);
}

void Weapon::Start() {
  ammoLeft = defaultAmmoAmount;
}

void Weapon::PhysicsStep() {
  if (waitTillNextShotSeconds > 0)
    waitTillNextShotSeconds =
        std::max(0.0f, waitTillNextShotSeconds - engine::Time::PhysicsStepLength());
}

bool Weapon::Fire(engine::Vec2 originPoint, engine::Vec2 direction) {
  if (ammoLeft <= 0) {
    engine::Log::Info("Can't shoot: no ammo left");
    return false;
  }
  if (waitTillNextShotSeconds > 0) return false;
  for (int i = 0; i < projectilesPerShot; ++i) {
    engine::Object* copy = engine::Instantiate(projectilePrefab);
    auto* p = copy->GetComponent<Whirlboom::Projectile>();
    if (!p) {
      // The copy already exists, so it is removed before throwing; ammo and wait are still
      // unchanged.
      engine::Destroy(copy);
      throw std::runtime_error("Projectile template " + projectilePrefab->Name() +
                               " has no Projectile");
    }
    p->damage = damage;
    p->range = range;
    p->startingSpeed = projectileSpeed;
    p->maxPierceThroughTimes = pierceThroughTimes;
    // A spread of 30 turns each projectile by -15 to 15 degrees.
    float angle = engine::Random::Range(-spreadRangeDegrees / 2, spreadRangeDegrees / 2);
    p->startingDirection = engine::Rotate(direction, angle);
    // Placed before Fire, which records this position as the start of the range.
    copy->transform.SetPosition({originPoint.x, originPoint.y, 0});
    p->Fire();
  }
  // One round per shot, however many projectiles it launched.
  ammoLeft -= 1;
  waitTillNextShotSeconds += delayBetweenShotsSeconds;
  onFire.Raise();
  return true;
}

WB_REGISTER_COMPONENT(Weapon, "Weapon") {
  t.WB_FIELD(range)
      .WB_FIELD(delayBetweenShotsSeconds)
      .WB_FIELD(projectileSpeed)
      .WB_FIELD(projectilesPerShot)
      .WB_FIELD(spreadRangeDegrees)
      .WB_FIELD(pierceThroughTimes)
      .WB_FIELD(damage)
      .WB_FIELD(defaultAmmoAmount)
      .WB_FIELD(ammoLeft)
      .WB_FIELD(projectilePrefab)
      .WB_FIELD(shootSoundType)
      .WB_FIELD(onFire);
}
