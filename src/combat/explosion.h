// An explosion's damage circle grows from a small radius to its own; everything of the right
// tag it reaches is damaged, thrown out of its steering for a while and pushed away.
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/physics/physics.h"

namespace Whirlboom {

class Explosion : public engine::Component {
 public:
  bool explodeOnSpawn = false;
  bool destroyObjectOnExplosionEnd = false;
  float destroyTimeOut = 4;
  std::string tagToDamage = "Enemy";
  // A second tag that is damaged and pushed the same way (the goblins' fireballs); empty for
  // none.
  std::string otherTargetTag;
  int damage = 0;
  float knockBackForce = 0;
  float ragdollTargetTime = 0;
  float radius = 0;
  float speed = 0;
  bool cameraShake = false;
  engine::Vec3 axisShakeMin;
  engine::Vec3 axisShakeMax;
  float shakeDuration = 0;

  void Explode();
  void DestroySelf();
  bool IsExploding() const { return _isExploding; }
  bool Exploded() const { return _exploded; }
  float CurrentRadius() const;

 protected:
  void Start() override;
  void PhysicsStep() override;
  void OnTriggerContact(engine::Collider2D& other) override;

 private:
  engine::Ref<engine::CircleCollider2D> _collider;
  bool _isExploding = false;
  bool _exploded = false;
};

}  // namespace Whirlboom
