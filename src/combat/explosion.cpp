/*
 * Runs a one-shot blast with a trigger circle that stays off until Explode. Start adds the circle,
 * Explode switches it on and may shake the camera, and the physics steps widen it until it reaches
 * the full radius and is switched off. What it touches on the way goes through OnTriggerContact,
 * which applies damage, ragdoll time and push. _isExploding and _exploded make a second Explode do
 * nothing.
 */
#include "combat/explosion.h"

#include <cmath>

#include "combat/camera_shake.h"
#include "combat/enemy_ai.h"
#include "combat/living_being.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/data/reflect.h"

namespace Whirlboom {

void Explosion::Start() {
  // Built before it joins the object, so it never exists with the default size or enabled.
  auto owned = std::make_unique<engine::CircleCollider2D>();
  owned->isTrigger = true;
  owned->radius = 0.1f;
  owned->SetEnabled(false);
  auto* circle = static_cast<engine::CircleCollider2D*>(object().AddComponent(std::move(owned)));
  _collider = engine::Ref<engine::CircleCollider2D>(circle);
  if (explodeOnSpawn) Explode();
}

float Explosion::CurrentRadius() const {
  engine::CircleCollider2D* c = _collider.get();
  return c ? c->Radius() : 0.0f;
}

void Explosion::Explode() {
  if (_isExploding || _exploded) return;
  _isExploding = true;
  if (engine::CircleCollider2D* c = _collider.get()) c->SetEnabled(true);
  if (cameraShake)
    CameraShake::ShakeLastRegisteredCamera(shakeDuration, axisShakeMin, axisShakeMax);
}

void Explosion::PhysicsStep() {
  engine::CircleCollider2D* c = _collider.get();
  if (!c || _exploded) return;
  // The last growth step sets the radius exactly, so the full-size circle stays on until the next
  // physics step ends it here.
  if (std::fabs(c->Radius() - radius) < 0.0001f) {
    c->SetEnabled(false);
    _isExploding = false;
    _exploded = true;
    if (destroyObjectOnExplosionEnd) Invoke("DestroySelf", destroyTimeOut);
    return;
  }
  if (_isExploding) {
    // With radius 2, speed 10 and a 0.02 s step the circle gains 0.2 per step; from 1.9 it would
    // reach 2.1, and is held at 2.
    float r = c->Radius() + speed * engine::Time::PhysicsStepLength();
    c->SetRadius(r > radius ? radius : r);
  }
}

void Explosion::OnTriggerContact(engine::Collider2D& other) {
  engine::Object& target = other.object();
  if (!target.CompareTag(tagToDamage) &&
      (otherTargetTag.empty() || !target.CompareTag(otherTargetTag)))
    return;
  if (LivingBeing* lb = target.GetComponentInParent<LivingBeing>()) lb->TakeDamage(damage);
  if (ragdollTargetTime > 0)
    if (auto* ai = target.GetComponentInParent<_local::Scripts::EnemyAI>())
      ai->BecomeRagDoll(ragdollTargetTime);
  engine::Rigidbody2D* rb = other.AttachedRigidbody();
  if (!rb) rb = target.GetComponentInParent<engine::Rigidbody2D>();
  if (rb) {
    // Normalized, so the push depends on direction alone and doesn't weaken with distance.
    engine::Vec3 away = (target.transform.Position() - transform().Position()).Normalized();
    rb->AddImpulse(away.xy() * knockBackForce);
  }
}

void Explosion::DestroySelf() {
  engine::Destroy(&object());
}

WB_REGISTER_COMPONENT(Explosion, "Explosion") {
  t.WB_FIELD(explodeOnSpawn)
      .WB_FIELD(destroyObjectOnExplosionEnd)
      .WB_FIELD(destroyTimeOut)
      .WB_FIELD(tagToDamage)
      .WB_FIELD(otherTargetTag)
      .WB_FIELD(damage)
      .WB_FIELD(knockBackForce)
      .WB_FIELD(ragdollTargetTime)
      .WB_FIELD(radius)
      .WB_FIELD(speed)
      .WB_FIELD(cameraShake)
      .WB_FIELD(axisShakeMin)
      .WB_FIELD(axisShakeMax)
      .WB_FIELD(shakeDuration)
      .Op("Explode", &Explosion::Explode)
      .Op("DestroySelf", &Explosion::DestroySelf);
}

}  // namespace Whirlboom
