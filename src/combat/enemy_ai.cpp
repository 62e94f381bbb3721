/*
 * Drives an enemy towards the tagged player and, separately, deals contact damage. PhysicsStep
 * sets the velocity, Update turns the object and fires, and both do nothing once the LivingBeing
 * is dead. The _ragdoll flag holds back only the steering, so a thrown enemy still turns and
 * shoots.
 */
#include "combat/enemy_ai.h"

#include "combat/living_being.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/data/reflect.h"

namespace _local::Scripts {

using Whirlboom::LivingBeing;

void EnemyAI::Start() {
  // The player is looked up only once, so an object that gets the tag later is not chased.
  _player = engine::Ref<engine::Object>(engine::FindWithTag(playerTag));
  _rb2d = engine::Ref<engine::Rigidbody2D>(GetComponent<engine::Rigidbody2D>());
  _livingBeing = engine::Ref<LivingBeing>(GetComponent<LivingBeing>());
  _collider = engine::Ref<engine::Collider2D>(GetComponent<engine::Collider2D>());
  if (LivingBeing* lb = _livingBeing.get()) lb->onDeath.Add(this, &EnemyAI::OnDeathLister);
  _canShoot = static_cast<bool>(weapon);
}

// An object without a LivingBeing counts as not alive, and so neither moves, turns nor fires.
bool EnemyAI::Alive() const {
  LivingBeing* lb = _livingBeing.get();
  return lb && lb->IsAlive();
}

void EnemyAI::PhysicsStep() {
  // Steering overwrites the whole velocity on every step, so without the ragdoll test a push would
  // be lost at the next one.
  if (_ragdoll || !Alive()) return;
  engine::Object* player = _player.get();
  engine::Rigidbody2D* rb = _rb2d.get();
  if (!player || !rb) return;
  engine::Vec3 toPlayer = (player->transform.Position() - transform().Position()).Normalized();
  rb->SetVelocity(toPlayer.xy() * speed);
}

void EnemyAI::Update() {
  if (!Alive()) return;
  // A paused game stands still: no turning and no shots while time is stopped.
  if (engine::Time::TimeScale() <= 0) return;
  if (engine::Object* player = _player.get()) {
    engine::Vec3 dir = (player->transform.Position() - transform().Position()).Normalized();
    float target = engine::AngleOf(dir.xy());
    // The limit is per call and takes no account of frame time: at 30, a 90 degree turn takes
    // three frames.
    transform().SetRotation(
        engine::MoveTowardsAngle(transform().Rotation(), target, rotationSpeed));
  }
  // The frame counter is shared, so armed enemies try to fire in the same frames.
  if (_canShoot && engine::Time::FrameCount() % 20 == 0) {
    if (Weapon* w = weapon.get()) {
      engine::Object* origin = fireOriginPoint.get();
      engine::Vec2 from = origin ? origin->transform.Position().xy() : transform().Position().xy();
      w->Fire(from, transform().Right());
    }
  }
}

void EnemyAI::OnDeathLister(LivingBeing*) {
  if (engine::Rigidbody2D* rb = _rb2d.get()) rb->SetVelocity({0, 0});
  // The collider goes at once but the tag stays for another 0.2 s, so until then a search by the
  // old tag still finds the body.
  if (engine::Collider2D* c = _collider.get()) c->SetEnabled(false);
  Invoke("ChangeTagToBody", 0.2f);
}

void EnemyAI::ChangeTagToBody() {
  object().SetTag("EnemyBody");
}

void EnemyAI::BecomeRagDoll(float seconds) {
  // A new call replaces the pending end instead of adding to it: 1 s asked for at time 0 and again
  // at 0.5 ends at 1.5.
  if (IsInvoking("DisableRagdoll")) CancelInvoke("DisableRagdoll");
  Invoke("DisableRagdoll", seconds);
  _ragdoll = true;
}

void EnemyAI::DisableRagdoll() {
  _ragdoll = false;
  // PhysicsStep no longer touches the velocity of a dead body, so one that died while thrown has
  // to be stopped here.
  if (!Alive())
    if (engine::Rigidbody2D* rb = _rb2d.get()) rb->SetVelocity({0, 0});
}

void MeleeAttack::OnTriggerContact(engine::Collider2D& other) {
  engine::Object& target = other.object();
  if (!target.CompareTag(targetTag)) return;
  // A fallen goblin's reach stays on its body for a while; the dead do not strike.
  if (LivingBeing* own = object().GetComponentInParent<LivingBeing>(); own && !own->IsAlive())
    return;
  if (LivingBeing* lb = target.GetComponentInParent<LivingBeing>()) lb->TakeDamage(damage);
  if (knockBackForce > 0) {
    engine::Rigidbody2D* rb = other.AttachedRigidbody();
    if (!rb) rb = target.GetComponentInParent<engine::Rigidbody2D>();
    if (rb) rb->AddImpulse(transform().Right() * knockBackForce);
  }
}

WB_REGISTER_COMPONENT(EnemyAI, "EnemyAI") {
  t.WB_FIELD(playerTag)
      .WB_FIELD(speed)
      .WB_FIELD(rotationSpeed)
      .WB_FIELD(weapon)
      .WB_FIELD(fireOriginPoint)
      .Op("BecomeRagDoll", &EnemyAI::BecomeRagDoll)
      .Op("DisableRagdoll", &EnemyAI::DisableRagdoll)
      .Op("ChangeTagToBody", &EnemyAI::ChangeTagToBody);
}

WB_REGISTER_COMPONENT(MeleeAttack, "MeleeAttack") {
  t.WB_FIELD(damage).WB_FIELD(targetTag).WB_FIELD(knockBackForce);
}

}  // namespace _local::Scripts
