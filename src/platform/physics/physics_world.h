// Inside of PhysicsSystem (only the physics .cpp files include this). Rules:
// - Every body and every fixture has a record in a flat list; a component keeps the index of
//   its record, and removal swaps the last record into the hole.
// - Fixture user data is the Collider2D; a fixture never outlives its collider. Body user data
//   is the Rigidbody2D, or 0 for a collider's own static body.
// - Each step first brings Box2D up to date with what code changed (placements by transform
//   version, tuning fields, collider fields and scale), then steps, then writes placements
//   back and records the versions it produced, so that its own writes never read as moves.
// - Trigger contacts keep handles and fixture serials, never pointers, until delivered.
// - Shots (fast dynamic bodies, `continuous`, whose colliders are all trigger circles:
//   pellets, bolts, fireballs) are moved here, not by Box2D: such a body pushes nothing and
//   nothing pushes it, yet in Box2D every one is an island of its own whose box moves and
//   finds new pairs each step, and is never swept, so that a fast one may pass a thin target.
//   Their b2Body stays, disabled (no broad-phase proxy), and keeps velocity, mass and damping.
//   Each step, before Box2D's, each shot's circle is swept from where it was at the last
//   step to where it is now (the placement Box2D's own contacts would be tested at) through
//   Box2D's broad phase and against the other shots, and every collider it begins to overlap
//   is reported as a trigger contact, as Box2D would report it (once per overlap, both sides
//   when both are triggers, by collision layer); then the shot moves on as Box2D would move a
//   body alone (gravity, force, damping, the largest step's travel).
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
    // A shot moved here (see above): where its last sweep ended, and forces for the next move.
    bool swept = false;
    b2Transform sweptFrom{};
    b2Vec2 force{0, 0};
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
  // One shot's circle for this step's sweep: from where it was to where it is, in the world.
  struct SweptCircle {
    b2Fixture* fixture;
    b2Vec2 from, to;
    float radius;
    b2AABB box;
  };
  // What shots may meet, by the boxes of the last step, in a grid of hashed cells: Box2D's
  // tree answers each query by fat boxes of everything (the goblins' wide reach included,
  // which no shot meets), so that most of what it returns is thrown away again.
  struct GridItem {
    b2Fixture* fixture;
    b2AABB box;
    int seenBy;  // the last shot that looked at it, so that one in several cells is met once
  };
  struct GridLink {
    int item, next, bucket;
  };
  static constexpr int kGridBuckets = 4096;
  static constexpr float kGridCell = 1.0f;
  static constexpr int kGridMaxCells = 4;  // a side; larger boxes go to `gridLarge`
  // A pair of fixtures (by serial) a shot overlaps: its own first, or the lower one of two shots.
  struct Touch {
    std::uint32_t shot, other;
    auto operator<=>(const Touch&) const = default;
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
  // A force on a body that is a shot (Box2D keeps it where nothing can read it).
  void AddForceToShot(Rigidbody2D* rb, Vec2 force);

  PhysicsSystem* owner;
  b2World world{b2Vec2(0, 0)};
  std::vector<BodyRecord> bodies;
  std::vector<ColliderRecord> colliders;
  std::vector<PendingContact> pending;
  std::vector<PendingContact> delivering;
  std::vector<Collider2D*> rebuild;  // colliders to move to another body after a sync pass
  std::uint32_t nextSerial = 1;
  double box2dSeconds = 0;
  std::vector<SweptCircle> swept;
  std::vector<int> sweptByCategory[16];  // indices into swept, by collision category bit
  std::vector<Touch> touching, touchingNow;
  std::vector<GridItem> gridItems;
  std::vector<GridLink> gridLinks;
  std::vector<int> gridHeads;  // kGridBuckets first links, -1 for none
  std::vector<int> gridLarge;

 private:
  enum class Change { None, InPlace, Rebuild };
  Change Compare(const ColliderRecord& r, const ShapeInputs& now) const;
  void ApplyInPlace(ColliderRecord& r, const ShapeInputs& now);
  void Refit(ColliderRecord& r);
  void ApplyTuning(BodyRecord& r, const BodyTuning& t);
  void PlaceFromTransform(BodyRecord& r, std::uint32_t version);
  // Writes the body's placement into the transform (all: also what did not change).
  void CopyBodyToTransform(BodyRecord& r, bool all);
  void SyncBeforeStep();
  // True for a body that is to be moved here as a shot (see above).
  bool IsShot(const BodyRecord& r) const;
  void SweepShots(float dt);
  // Files every fixture that a shot of `categories` may meet into the grid.
  void FillGrid(std::uint16_t categories);
  // Sweeps one shot's circle against the fixtures in the grid.
  void SweepAgainstWorld(int index);
  void SweepAgainst(int index, GridItem& item);
  void Touched(const SweptCircle& shot, b2Fixture* other, Touch key);
  void MoveShot(BodyRecord& r, float dt);
  // Queues the trigger contacts of a new overlap (one for each side that is a trigger).
  void Begin(b2Fixture* a, b2Fixture* b);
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
