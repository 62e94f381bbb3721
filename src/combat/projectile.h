// A projectile flies straight under the physics engine, damages what carries its enemy tag,
// may pierce several targets, and ends at a wall, at the end of its range or at its last
// pierce, leaving the effect of its reason.
#pragma once

#include <string>

#include "combat/projectile_destroyed_reason.h"
#include "platform/core/component.h"
#include "platform/data/template_ref.h"
#include "platform/physics/physics.h"

namespace Whirlboom {

class Projectile : public engine::Component {
 public:
  float range = 0;
  int damage = 0;
  int maxPierceThroughTimes = 0;
  float startingSpeed = 0;
  engine::Vec2 startingDirection;
  std::string enemyTag = "Enemy";
  // A second kind of target, hit like the first (the goblins' fireballs, which are no enemies
  // to count but can be shot down); empty for none.
  std::string otherTargetTag;
  std::string wallTag = "Wall";
  engine::TemplateRef enemyHitAnimationPrefab;
  engine::TemplateRef wallHitAnimationPrefab;
  engine::TemplateRef travelledTooFarAnimationPrefab;

  void Fire();
  void DestroySelf(ProjectileDestroyedReason reason);
  int PiercedThroughEnemies() const { return _piercedThroughEnemies; }

 protected:
  void PhysicsStep() override;
  void OnTriggerContact(engine::Collider2D& other) override;

 private:
  bool shot = false;
  int _piercedThroughEnemies = 0;
  engine::Ref<engine::Rigidbody2D> rb;
  engine::Vec2 startPoint;
};

}  // namespace Whirlboom
