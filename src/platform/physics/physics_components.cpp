/*
 * Turns calls on bodies and colliders into Box2D calls and registers the components' data fields.
 * Once a body exists, calls go straight to it; before that they gather in the pending values,
 * which EnsureBody applies and clears. Enabling a component leads to a record in the
 * PhysicsSystem's lists, and a non-negative record_ together with system_ tells the later
 * callbacks that there is something to update or release. Fields written directly wait for the
 * next step, while the setters sync the tuning first.
 */
#include <cmath>

#include "platform/data/reflect.h"
#include "platform/physics/physics_world.h"

namespace engine {
namespace {

PhysicsSystem* SystemOf(const Component& c) {
  World* w = c.object().GetWorld();
  return w ? &w->GetService<PhysicsSystem>() : nullptr;
}

b2Body* B2(void* body) {
  return static_cast<b2Body*>(body);
}

// Box2D asserts on values that are not numbers; a call with one is dropped.
bool Finite(Vec2 v) {
  return std::isfinite(v.x) && std::isfinite(v.y);
}

}  // namespace

// ---------------------------------------------------------------- Rigidbody2D

Rigidbody2D::Rigidbody2D() = default;

// Body, record and pending values are left at their defaults, so a copy gets a body of its own
// when enabled and starts without the original's velocity.
Rigidbody2D::Rigidbody2D(const Rigidbody2D& other)
    : Component(other),
      bodyType(other.bodyType),
      mass(other.mass),
      linearDrag(other.linearDrag),
      angularDrag(other.angularDrag),
      gravityScale(other.gravityScale),
      fixedRotation(other.fixedRotation),
      continuous(other.continuous),
      simulated_(other.simulated_) {}

// Passes false, unlike OnDestroy: the colliders on the body lose their fixtures and are not
// attached elsewhere.
Rigidbody2D::~Rigidbody2D() {
  if (record_ >= 0 && system_) system_->impl_->ReleaseBody(this, false);
}

Vec2 Rigidbody2D::Velocity() const {
  if (body_) {
    b2Vec2 v = B2(body_)->GetLinearVelocity();
    return {v.x, v.y};
  }
  // Without a body, waiting impulses count as if already applied: velocity (1, 0) and impulse (4,
  // 0) on mass 2 read as (3, 0).
  Vec2 v = pendingVelocity_;
  if (bodyType == BodyType::Dynamic) v += pendingImpulse_ / (mass > 0 ? mass : 1.0f);
  return v;
}

void Rigidbody2D::SyncTuning() {
  if (record_ >= 0 && system_) system_->impl_->SyncTuning(this);
}

void Rigidbody2D::SetVelocity(Vec2 v) {
  if (!Finite(v)) return;
  // Box2D ignores a velocity set on a static body, so a bodyType just changed from Static must
  // reach it first.
  SyncTuning();
  if (body_) {
    B2(body_)->SetLinearVelocity({v.x, v.y});
    return;
  }
  pendingVelocity_ = v;
  // A set velocity replaces earlier impulses, as it would on a live body.
  pendingImpulse_ = {};
}

float Rigidbody2D::AngularVelocity() const {
  return body_ ? B2(body_)->GetAngularVelocity() * kRad2Deg : pendingAngular_;
}

void Rigidbody2D::SetAngularVelocity(float degreesPerSecond) {
  if (!std::isfinite(degreesPerSecond)) return;
  SyncTuning();
  if (body_) {
    B2(body_)->SetAngularVelocity(degreesPerSecond * kDeg2Rad);
    return;
  }
  pendingAngular_ = degreesPerSecond;
}

void Rigidbody2D::AddImpulse(Vec2 worldImpulse) {
  if (!Finite(worldImpulse)) return;
  SyncTuning();
  if (body_) {
    B2(body_)->ApplyLinearImpulseToCenter({worldImpulse.x, worldImpulse.y}, true);
    return;
  }
  pendingImpulse_ += worldImpulse;
}

void Rigidbody2D::AddRelativeImpulse(Vec2 localImpulse) {
  // The transform's facing, which code may have changed since the last step.
  AddImpulse(Rotate(localImpulse, transform().Rotation()));
}

void Rigidbody2D::AddForce(Vec2 worldForce) {
  if (!Finite(worldForce)) return;
  SyncTuning();
  if (body_) {
    B2(body_)->ApplyForceToCenter({worldForce.x, worldForce.y}, true);
    // Box2D has no getter for a body's gathered force, so a shot's record keeps a sum of its own
    // for MoveShot.
    if (record_ >= 0 && system_) system_->impl_->AddForceToShot(this, worldForce);
    return;
  }
  pendingForce_ += worldForce;
}

void Rigidbody2D::SetSimulated(bool simulated) {
  simulated_ = simulated;
  if (record_ >= 0 && system_) system_->impl_->RefreshEnabled(this);
}

Vec2 Rigidbody2D::Position() const {
  return transform().Position().xy();
}

void Rigidbody2D::OnEnable() {
  if (PhysicsSystem* s = SystemOf(*this)) {
    s->impl_->EnsureBody(this);
    s->impl_->RefreshEnabled(this);
  }
}

void Rigidbody2D::OnDisable() {
  // The body and its fixtures are kept, merely switched off, so enabling again needs no rebuild.
  if (record_ >= 0 && system_) system_->impl_->RefreshEnabled(this);
}

void Rigidbody2D::OnDestroy() {
  if (record_ >= 0 && system_) system_->impl_->ReleaseBody(this, true);
}

// ---------------------------------------------------------------- colliders

Collider2D::Collider2D() = default;

Collider2D::Collider2D(const Collider2D& other)
    : Component(other),
      isTrigger(other.isTrigger),
      offset(other.offset),
      density(other.density),
      friction(other.friction),
      bounciness(other.bounciness),
      layer(other.layer) {}

Collider2D::~Collider2D() {
  if (record_ >= 0 && system_) system_->impl_->Detach(this);
}

Rigidbody2D* Collider2D::AttachedRigidbody() const {
  // With a fixture, the answer is the body it sits on, which can lag behind a change of parent
  // until the next step; without one, the hierarchy is searched.
  if (record_ >= 0 && system_)
    return system_->impl_->colliders[static_cast<std::size_t>(record_)].rb;
  return PhysicsSystem::Impl::FindTarget(*this);
}

void Collider2D::OnEnable() {
  if (PhysicsSystem* s = SystemOf(*this)) s->impl_->Attach(this);
}

void Collider2D::OnDisable() {
  if (record_ >= 0 && system_) system_->impl_->Detach(this);
}

void Collider2D::OnDestroy() {
  if (record_ >= 0 && system_) system_->impl_->Detach(this);
}

void Collider2D::ShapeChanged() {
  if (record_ >= 0 && system_) system_->impl_->Refresh(this);
}

void CircleCollider2D::SetRadius(float r) {
  radius = r;
  ShapeChanged();
}

// ---------------------------------------------------------------- data

WB_REGISTER_ENUM(BodyType, "BodyType", {{"Dynamic", 0}, {"Kinematic", 1}, {"Static", 2}});

WB_REGISTER_COMPONENT(Rigidbody2D, "Rigidbody2D") {
  t.WB_FIELD(bodyType)
      .WB_FIELD(mass)
      .WB_FIELD(linearDrag)
      .WB_FIELD(angularDrag)
      .WB_FIELD(gravityScale)
      .WB_FIELD(fixedRotation)
      .WB_FIELD(continuous)
      .Op("SetSimulated", &Rigidbody2D::SetSimulated);
}

WB_REGISTER_COMPONENT(Collider2D, "Collider2D") {
  t.WB_FIELD(isTrigger)
      .WB_FIELD(offset)
      .WB_FIELD(density)
      .WB_FIELD(friction)
      .WB_FIELD(bounciness)
      .WB_FIELD(layer);
}

WB_REGISTER_COMPONENT(CircleCollider2D, "CircleCollider2D") {
  // Writing the radius field takes effect at the next step, the SetRadius operation at once.
  t.Base<Collider2D>().WB_FIELD(radius).Op("SetRadius", &CircleCollider2D::SetRadius);
}

WB_REGISTER_COMPONENT(BoxCollider2D, "BoxCollider2D") {
  t.Base<Collider2D>().WB_FIELD(size);
}

}  // namespace engine
