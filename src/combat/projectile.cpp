/*
 * Moves a projectile from launch to its single end. The launcher sets the public fields and the
 * position first, then calls Fire, which turns the object, records the start point and sets the
 * velocity. After that the physics steps check the distance flown, and trigger contacts check for
 * walls and targets. Both finish through DestroySelf, which leaves the matching effect and
 * destroys the object.
 */
#include "combat/projectile.h"

#include "combat/living_being.h"
#include "platform/core/world.h"
#include "platform/data/loader.h"
#include "platform/data/reflect.h"

namespace Whirlboom {

void Projectile::Fire() {
  transform().SetRotation(engine::AngleOf(startingDirection));
  startPoint = transform().Position().xy();
  // Calling Fire again turns the object and restarts the range from where it is, but leaves the
  // velocity alone.
  if (!shot) {
    rb = engine::Ref<engine::Rigidbody2D>(GetComponent<engine::Rigidbody2D>());
    if (rb) rb->SetVelocity(startingDirection * startingSpeed);
    shot = true;
  }
}

void Projectile::PhysicsStep() {
  // Straight-line distance from the start point, not the length of the path.
  if (engine::Vec2::Distance(startPoint, transform().Position().xy()) >= range)
    DestroySelf(ProjectileDestroyedReason::TraveledTooFar);
}

void Projectile::OnTriggerContact(engine::Collider2D& other) {
  engine::Object& target = other.object();
  if (target.CompareTag(wallTag)) {
    DestroySelf(ProjectileDestroyedReason::WallHit);
    return;
  }
  if (!target.CompareTag(enemyTag) &&
      (otherTargetTag.empty() || !target.CompareTag(otherTargetTag)))
    return;
  // Hit boxes may sit on a child of the being.
  LivingBeing* being = target.GetComponentInParent<LivingBeing>();
  // A tagged object without a LivingBeing is passed through and costs no pierce.
  if (!being) return;
  being->TakeDamage(damage);
  if (being->hitAnimationPrefab)
    engine::Instantiate(being->hitAnimationPrefab, transform().Position(), transform().Rotation());
  // With maxPierceThroughTimes 2 the first two hits are counted and the third ends it. A hit on an
  // invincible being counts too, though it does no damage.
  if (_piercedThroughEnemies < maxPierceThroughTimes) {
    ++_piercedThroughEnemies;
  } else {
    DestroySelf(ProjectileDestroyedReason::EnemyHit);
  }
}

void Projectile::DestroySelf(ProjectileDestroyedReason reason) {
  if (object().IsDestroyed()) return;  // one end per projectile, even if two things hit it at once
  const engine::TemplateRef* effect = nullptr;
  switch (reason) {
    case ProjectileDestroyedReason::EnemyHit:
      effect = &enemyHitAnimationPrefab;
      break;
    case ProjectileDestroyedReason::WallHit:
      effect = &wallHitAnimationPrefab;
      break;
    case ProjectileDestroyedReason::TraveledTooFar:
      effect = &travelledTooFarAnimationPrefab;
      break;
  }
  if (effect && *effect)
    engine::Instantiate(*effect, transform().Position(), transform().Rotation());
  engine::Destroy(&object());
}

WB_REGISTER_ENUM(ProjectileDestroyedReason, "ProjectileDestroyedReason",
                 {{"EnemyHit", 0}, {"WallHit", 1}, {"TraveledTooFar", 2}});

WB_REGISTER_COMPONENT(Projectile, "Projectile") {
  t.WB_FIELD(range)
      .WB_FIELD(damage)
      .WB_FIELD(maxPierceThroughTimes)
      .WB_FIELD(startingSpeed)
      .WB_FIELD(startingDirection)
      .WB_FIELD(enemyTag)
      .WB_FIELD(otherTargetTag)
      .WB_FIELD(wallTag)
      .WB_FIELD(enemyHitAnimationPrefab)
      .WB_FIELD(wallHitAnimationPrefab)
      .WB_FIELD(travelledTooFarAnimationPrefab)
      .Op("Fire", &Projectile::Fire)
      .Op("DestroySelf", &Projectile::DestroySelf);
}

}  // namespace Whirlboom
