// Inside of PhysicsSystem (only the physics .cpp files include this). Rules:
// - Every body and every fixture has a record in a flat list; a component keeps the index of
//   its record, and removal swaps the last record into the hole.
// - Fixture user data is the Collider2D; a fixture never outlives its collider. Body user data
//   is the Rigidbody2D, or 0 for a collider's own static body.
// - Each step first brings Box2D up to date with what code changed (placements by transform
//   version, tuning fields, collider fields and scale), then steps, then writes placements
//   back and records the versions it produced, so that its own writes never read as moves.
// - Trigger contacts keep handles and fixture serials, never pointers, until delivered.
#pragma once

#include <box2d/box2d.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/physics/physics.h"

namespace engine {

enum class ShapeKind : std::uint8_t { None, Circle, Box };

// What a collider's fixture was built from; any difference means the fixture is out of date.
struct ShapeInputs {
  ShapeKind kind = ShapeKind::None;
  bool trigger = false;
  float density = 0, friction = 0, bounciness = 0;
  Vec2 offset;
  Vec2 dims;  // radius in x (circle) or size (box)
  Vec3 scale;
  std::uint32_t chain = 0;  // versions from the collider's object up to its body's object
  bool operator==(const ShapeInputs&) const = default;
};

struct BodyTuning {
  BodyType type = BodyType::Dynamic;
  float mass = 0, linearDrag = 0, angularDrag = 0, gravityScale = 0;
  bool fixedRotation = false, continuous = false;
  bool operator==(const BodyTuning&) const = default;
};

struct PhysicsSystem::Impl : b2ContactListener {
  struct BodyRecord {
    Rigidbody2D* rb;
    b2Body* body;
    BodyTuning tuning;  // as applied to the body
    // The placement body and transform last agreed on: the transform's chain version and
    // world values as read back, and the body's own values.
    std::uint32_t version;
    Vec2 position;
    float rotation;  // degrees
    b2Vec2 bodyPosition;
    float bodyAngle;  // radians
  };
  struct ColliderRecord {
    Collider2D* collider;
    b2Fixture* fixture;
    b2Body* body;
    Rigidbody2D* rb;  // null when the body is the collider's own static body
    ShapeInputs inputs;
    std::uint32_t placedVersion;  // own body: chain version of the object when placed
    std::string layer;            // the collision layer the fixture's filter was made for
  };
  struct PendingContact {
    Handle trigger;
    std::uint32_t triggerSerial;
    Handle other;
    std::uint32_t otherSerial;
  };

  explicit Impl(PhysicsSystem* owner);
  ~Impl() override;

  // --- bodies of Rigidbody2D components
  b2Body* EnsureBody(Rigidbody2D* rb);
  void RefreshEnabled(Rigidbody2D* rb);
  // Applies tuning fields changed since the last step (before a call that depends on them).
  void SyncTuning(Rigidbody2D* rb);
  // Destroys the body; with rehome the colliders that were on it find a new body.
  void ReleaseBody(Rigidbody2D* rb, bool rehome);
  void UpdateMass(BodyRecord& r);

  // --- fixtures of colliders
  void Attach(Collider2D* c);
  void Detach(Collider2D* c);
  // Brings a live fixture up to date with its collider now (shape setters).
  void Refresh(Collider2D* c);
  // The nearest Rigidbody2D, not destroyed, on the collider's object or above it.
  static Rigidbody2D* FindTarget(const Collider2D& c);

  // --- the step
  void Step(float dt);
  void BeginContact(b2Contact* contact) override;

  PhysicsSystem* owner;
  b2World world{b2Vec2(0, 0)};
  std::vector<BodyRecord> bodies;
  std::vector<ColliderRecord> colliders;
  std::vector<PendingContact> pending;
  std::vector<PendingContact> delivering;
  std::vector<Collider2D*> rebuild;  // colliders to move to another body after a sync pass
  std::uint32_t nextSerial = 1;
  double box2dSeconds = 0;

 private:
  enum class Change { None, InPlace, Rebuild };
  Change Compare(const ColliderRecord& r, const ShapeInputs& now) const;
  void ApplyInPlace(ColliderRecord& r, const ShapeInputs& now);
  void ApplyTuning(BodyRecord& r, const BodyTuning& t);
  void PlaceFromTransform(BodyRecord& r, std::uint32_t version);
  // Writes the body's placement into the transform (all: also what did not change).
  void CopyBodyToTransform(BodyRecord& r, bool all);
  void SyncBeforeStep();
  void WriteBack();
  void Deliver();
  // A collider a pending contact may still be delivered for, or null.
  Collider2D* Live(Handle h, std::uint32_t serial) const;
  // Colliders below `o` (down to the next body) whose fixtures sit on another body than rb's.
  void CollectMoving(const Object& o, const Rigidbody2D* rb, std::vector<Collider2D*>& out) const;
  void RemoveBodyRecord(int index);
  void RemoveColliderRecord(int index);
  BodyRecord* RecordOf(Rigidbody2D* rb) {
    return rb && rb->record_ >= 0 ? &bodies[static_cast<std::size_t>(rb->record_)] : nullptr;
  }
};

}  // namespace engine
