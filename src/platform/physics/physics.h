// 2D physics on Box2D, behind components set in data. Rules:
// - Units are world units and seconds; angles at this interface are degrees (radians inside
//   Box2D), angular velocity degrees per second.
// - A Rigidbody2D makes its object a body (dynamic, kinematic or static). A collider attaches
//   to the nearest Rigidbody2D on its object or above it; a collider with none becomes a
//   static body of its own that follows its object's transform.
// - The transform is the truth between steps: a position or rotation set by code moves the
//   body before the next step; after each step the body's placement is written back.
// - Trigger colliders (Box2D sensors) report begin-contacts, collected during the step and
//   delivered after it, once per begin, to every component of the trigger's object, disabled
//   ones too (both objects when both are triggers). The other collider is passed.
// - A disabled collider, or one on an inactive object, has no fixture: it neither collides nor
//   reports. A body that is not simulated neither moves nor collides.
// - Steps come from the world: 60 per real second, each 1/60 s times the time scale long,
//   none at time scale 0.
// - Mass is the body's own value: colliders' densities only shape the centre of mass and the
//   inertia (solid colliders first; sensors count only on a body that has nothing else).
// - Fields changed at run time take effect at the next step; shape changes keep the fixture and
//   its contacts, a change of trigger flag or of the body a collider belongs to rebuilds it.
// - Bodies never sleep, so a trigger that grows or moves over a resting body still sees it.
// - Colliders meet by collision layer (collision_layers.h); layers that ignore each other
//   neither touch nor report.
// - Continuous collision runs only while a body that asks for it (`continuous`) has a solid
//   collider: Box2D never sweeps triggers, and no other body of ours moves far enough in one
//   step to pass through a wall. A body that asks for it with trigger circles only (a shot:
//   pellets, bolts) is moved and swept by this system instead (physics_world.h), so it meets
//   what lies across its path between two steps, and reports as any trigger does.
// - Box2D makes contacts only where at least one body is dynamic: a trigger on a static or
//   kinematic body sees dynamic bodies only (projectiles are dynamic bodies with a sensor).
//
// In data:
//   { "type": "Rigidbody2D", "bodyType": "Dynamic", "mass": 2, "linearDrag": 1 },
//   { "type": "CircleCollider2D", "radius": 0.3, "offset": [0, 0.1], "isTrigger": true,
//     "layer": "Pickups" },
//   { "type": "BoxCollider2D", "size": [20, 1], "friction": 0.4, "bounciness": 0.2 }
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/world.h"

namespace engine {

class PhysicsSystem;

enum class BodyType { Dynamic = 0, Kinematic = 1, Static = 2 };

class Rigidbody2D : public Component {
 public:
  // Tuning values (data).
  BodyType bodyType = BodyType::Dynamic;
  float mass = 1;  // of a dynamic body; colliders' densities are scaled to it
  float linearDrag = 0;
  float angularDrag = 0.05f;
  float gravityScale = 0;  // the arena is seen from above: no gravity by default
  bool fixedRotation = false;
  bool continuous = false;  // continuous collision (fast bodies)

  Vec2 Velocity() const;
  void SetVelocity(Vec2 v);
  // Degrees per second, counter-clockwise.
  float AngularVelocity() const;
  void SetAngularVelocity(float degreesPerSecond);
  // An impulse in world coordinates at the centre of mass.
  void AddImpulse(Vec2 worldImpulse);
  // An impulse given in the body's own frame (x along its facing).
  void AddRelativeImpulse(Vec2 localImpulse);
  void AddForce(Vec2 worldForce);
  bool Simulated() const { return simulated_; }
  void SetSimulated(bool simulated);
  // World position; the transform's, which the body follows between steps.
  Vec2 Position() const;

  Rigidbody2D();
  Rigidbody2D(const Rigidbody2D& other);
  ~Rigidbody2D() override;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class PhysicsSystem;
  friend class Collider2D;
  // Applies tuning fields changed since the last step, so that a call right after changing
  // bodyType or mass sees them.
  void SyncTuning();
  bool simulated_ = true;
  void* body_ = nullptr;  // b2Body
  // Values set before the body exists.
  Vec2 pendingVelocity_;
  float pendingAngular_ = 0;
  Vec2 pendingImpulse_;
  Vec2 pendingForce_;
  PhysicsSystem* system_ = nullptr;  // set once the body exists
  int record_ = -1;                  // slot in the system's body list
};

class Collider2D : public Component {
 public:
  bool isTrigger = false;
  Vec2 offset;
  float density = 1;
  float friction = 0.2f;
  float bounciness = 0;
  // The collision layer (collision_layers.h): which other colliders this one meets.
  std::string layer;

  // The body this collider belongs to (null for a collider with its own static body).
  Rigidbody2D* AttachedRigidbody() const;

  Collider2D();
  Collider2D(const Collider2D& other);
  ~Collider2D() override;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  // Rebuilds the fixture after a shape change, keeping its contacts where Box2D allows.
  void ShapeChanged();

 private:
  friend class PhysicsSystem;
  void* fixture_ = nullptr;  // b2Fixture
  void* ownBody_ = nullptr;  // static b2Body when no Rigidbody2D is attached
  PhysicsSystem* system_ = nullptr;
  int record_ = -1;                  // slot in the system's collider list while a fixture exists
  std::uint32_t fixtureSerial_ = 0;  // tells a rebuilt fixture from the one a contact saw
};

class CircleCollider2D : public Collider2D {
 public:
  float radius = 0.5f;
  float Radius() const { return radius; }
  // Keeps the fixture and its contacts: a growing trigger reports each newcomer once.
  void SetRadius(float r);
};

class BoxCollider2D : public Collider2D {
 public:
  Vec2 size{1, 1};
};

// The Box2D world of one World (gravity 0: the arena is seen from above). Created on demand
// with World::GetService<PhysicsSystem>(); the components find it themselves.
class PhysicsSystem : public Service {
 public:
  PhysicsSystem();
  ~PhysicsSystem() override;
  PhysicsSystem(const PhysicsSystem&) = delete;
  PhysicsSystem& operator=(const PhysicsSystem&) = delete;

  // Moves code-set placements and changed fields into Box2D, steps it (8 velocity and 3
  // position iterations), writes placements back, then delivers the trigger contacts.
  void StepPhysics(float stepLength) override;

  Vec2 Gravity() const;
  void SetGravity(Vec2 gravity);
  // What lives in the Box2D world (checks for leaks, summaries).
  int BodyCount() const;
  int FixtureCount() const;
  int ContactCount() const;
  // The Box2D world itself (a b2World), for benchmarks that time Box2D alone.
  void* NativeWorld();
  // Seconds spent inside Box2D's own step so far (what the rest of a step costs is ours).
  double Box2DSeconds() const;
  // True for a body of NativeWorld() that this system moves and sweeps itself, a shot (a
  // dynamic body with trigger circles only), which Box2D keeps disabled.
  bool IsShot(const void* nativeBody) const;

 private:
  friend class Rigidbody2D;
  friend class Collider2D;
  struct Impl;  // physics_world.h
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
