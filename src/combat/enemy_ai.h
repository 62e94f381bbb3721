// A goblin slides straight at the hero at a constant speed, turns its facing towards him at a
// limited rate per frame and, when armed, tries to shoot along its facing every 20th frame,
// whatever the hero's state: a fallen hero is crowded and shot at until his extra life or the
// end screen. An explosion can throw it about for a while (a ragdoll), during which it does
// not steer. Its shots are heard through the template, on the weapon's onFire.
#pragma once

#include <string>

#include "combat/weapon.h"
#include "platform/core/component.h"
#include "platform/physics/physics.h"

namespace Whirlboom {
class LivingBeing;
}

namespace _local::Scripts {

class EnemyAI : public engine::Component {
 public:
  std::string playerTag = "Player";
  float speed = 1;
  float rotationSpeed = 30;  // degrees per rendered frame
  engine::Ref<Weapon> weapon;
  engine::Ref<engine::Object> fireOriginPoint;

  void BecomeRagDoll(float seconds);
  void DisableRagdoll();
  void OnDeathLister(Whirlboom::LivingBeing* livingBeing);
  void ChangeTagToBody();
  bool IsRagdoll() const { return _ragdoll; }

 protected:
  void Start() override;
  void PhysicsStep() override;
  void Update() override;

 private:
  bool Alive() const;
  engine::Ref<engine::Object> _player;
  engine::Ref<engine::Rigidbody2D> _rb2d;
  bool _canShoot = false;
  engine::Ref<Whirlboom::LivingBeing> _livingBeing;
  engine::Ref<engine::Collider2D> _collider;
  bool _ragdoll = false;
};

// Hurts and pushes whatever carrying its target tag touches its trigger.
class MeleeAttack : public engine::Component {
 public:
  int damage = 0;
  std::string targetTag;
  float knockBackForce = 0;

 protected:
  void OnTriggerContact(engine::Collider2D& other) override;
};

}  // namespace _local::Scripts
