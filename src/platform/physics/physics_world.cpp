/*
 * Keeps a Box2D world in step with the components. Body and collider records remember the values
 * last given to Box2D, so a step passes on just the differences. The order within a step is fixed:
 * changes made by code go in, shots are tested along their last move and then moved, Box2D steps
 * the rest, placements go back to the transforms, and the trigger contacts are delivered. Delivery
 * comes last because it runs game code that may create or destroy bodies, which Box2D does not
 * allow inside its own step. Removing a record moves the last one into its slot, so indices and
 * references to records do not outlast a removal.
 */
#include "platform/physics/physics_world.h"

#include <box2d/b2_distance.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/core/log.h"
#include "platform/physics/collision_layers.h"

namespace engine {
namespace {

constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;
// Box2D needs a box with some area; anything thinner is made this thin.
constexpr float kMinHalfExtent = b2_linearSlop;
// Inertia about the centre, per unit mass, of a body whose colliders are all but points.
constexpr float kMinInertiaPerMass = 1e-4f;
// How much a refitted circle may grow before its broad-phase box is refitted again.
constexpr float kRefitRoom = 0.1f;

// Changes whenever a transform between t and stop (stop excluded) changes its local values.
std::uint32_t ChainVersion(const Transform& t, const Transform* stop) {
  // An FNV-style mix of the version numbers from t upwards. When t is itself stop, the loop does
  // not run and the result is constant, so a collider on its body's own object shows no chain
  // change. When stop is no longer above t, the walk goes on to the root.
  std::uint32_t h = 2166136261u;
  for (const Transform* p = &t; p && p != stop; p = p->Parent()) h = (h ^ p->Version()) * 16777619u;
  return h;
}

float Finite(float v) {
  return std::isfinite(v) ? v : 0.0f;
}
bool IsFinite(Vec2 v) {
  return std::isfinite(v.x) && std::isfinite(v.y);
}
// Turns -2 and NaN alike into 0, for drags, frictions and densities that Box2D expects to be zero
// or more.
float NonNegative(float v) {
  return std::max(0.0f, Finite(v));
}

b2BodyType ToBox2D(BodyType t) {
  switch (t) {
    case BodyType::Kinematic:
      return b2_kinematicBody;
    case BodyType::Static:
      return b2_staticBody;
    default:
      return b2_dynamicBody;
  }
}

BodyTuning TuningOf(const Rigidbody2D& rb) {
  return {rb.bodyType,     rb.mass,          rb.linearDrag, rb.angularDrag,
          rb.gravityScale, rb.fixedRotation, rb.continuous};
}

float EffectiveMass(float mass) {
  return std::isfinite(mass) && mass > 0 ? mass : 1.0f;
}

// Says what the component asks for. A shot passes this test although its Box2D body is disabled,
// so the two must not be taken for the same thing.
bool ShouldSimulate(const Rigidbody2D& rb) {
  return rb.Simulated() && rb.IsActiveAndEnabled() && !rb.IsDestroyed();
}

ShapeKind KindOf(const Collider2D& c) {
  if (TypeCast<const CircleCollider2D>(&c)) return ShapeKind::Circle;
  if (TypeCast<const BoxCollider2D>(&c)) return ShapeKind::Box;
  return ShapeKind::None;
}

// `frame` is the transform of the body's object (the collider's own for an own body).
ShapeInputs InputsOf(const Collider2D& c, ShapeKind kind, const Transform* frame) {
  ShapeInputs in;
  in.kind = kind;
  in.trigger = c.isTrigger;
  in.density = c.density;
  in.friction = c.friction;
  in.bounciness = c.bounciness;
  in.offset = c.offset;
  if (kind == ShapeKind::Circle) in.dims = {static_cast<const CircleCollider2D&>(c).radius, 0};
  if (kind == ShapeKind::Box) in.dims = static_cast<const BoxCollider2D&>(c).size;
  in.scale = c.transform().LossyScale();
  // The chain stops at the body's object, so moving the body is no shape change. A scale change on
  // the body or above it still shows, through the lossy scale.
  in.chain = ChainVersion(c.transform(), frame);
  return in;
}

struct Placement {
  b2Vec2 center;
  float angle;  // radians, relative to the body
};

// Where the shape sits in the body's frame. `frame` is the transform of the Rigidbody2D's
// object, or null for an own body (whose frame is the collider's object).
Placement LocalPlacement(const Collider2D& c, const ShapeInputs& in, const Transform* frame) {
  const Transform& t = c.transform();
  // On the body's own object the offset needs scaling but no turning, because collider and body
  // share position and angle.
  if (!frame || frame == &t)
    return {{Finite(in.offset.x * in.scale.x), Finite(in.offset.y * in.scale.y)}, 0};
  // Goes through world space and back. The frame's scale is not divided out, since a Box2D body
  // has none and its lengths are world lengths. With the body at (10, 0) turned by 90 degrees, a
  // world point (10, 2) differs by (0, 2), which turned by -90 degrees becomes (2, 0).
  Vec3 world = t.TransformPoint(Vec3(in.offset));
  float frameRot = frame->Rotation();
  Vec2 local = Rotate(world.xy() - frame->Position().xy(), -frameRot);
  return {{Finite(local.x), Finite(local.y)}, Finite((t.Rotation() - frameRot) * kDeg2Rad)};
}

// A circle cannot be stretched, so the larger axis decides: radius 0.5 at scale (2, -3) gives 1.5.
float CircleRadius(const ShapeInputs& in) {
  return std::abs(Finite(in.dims.x)) *
         std::max(std::abs(Finite(in.scale.x)), std::abs(Finite(in.scale.y)));
}

// Size (20, 1) at scale 1 gives half extents 10 and 0.5. The absolute value lets a mirrored scale
// work, and a zero or NaN side ends at kMinHalfExtent.
b2Vec2 BoxHalfExtents(const ShapeInputs& in) {
  return {std::max(kMinHalfExtent, std::abs(Finite(in.dims.x * in.scale.x)) * 0.5f),
          std::max(kMinHalfExtent, std::abs(Finite(in.dims.y * in.scale.y)) * 0.5f)};
}

// Writes the geometry into a shape of the right kind (a fixture's own, or a new one).
void WriteShape(b2Shape* shape, const ShapeInputs& in, const Placement& p) {
  if (in.kind == ShapeKind::Circle) {
    auto* circle = static_cast<b2CircleShape*>(shape);
    circle->m_p = p.center;
    circle->m_radius = CircleRadius(in);
  } else {
    b2Vec2 h = BoxHalfExtents(in);
    static_cast<b2PolygonShape*>(shape)->SetAsBox(h.x, h.y, p.center, p.angle);
  }
}

void WarnAboutShape(const Collider2D& c, const ShapeInputs& in) {
  // The comparisons are negated so that NaN warns too. A circle of radius 0 passes without a
  // warning, a box with a side of 0 does not.
  bool bad = in.kind == ShapeKind::Circle ? !(in.dims.x >= 0) : !(in.dims.x > 0 && in.dims.y > 0);
  if (!bad) return;
  Log::Warning(Format("{0} on '{1}': {2} must be positive; using its size as far as it is",
                      c.TypeName(), c.object().Path(),
                      in.kind == ShapeKind::Circle ? "radius" : "size"));
}

b2Filter FilterOf(const std::string& layer) {
  const CollisionLayers& layers = CollisionLayers::Game();
  const int index = layers.Resolve(layer);
  b2Filter f;
  f.categoryBits = layers.Category(index);
  f.maskBits = layers.Mask(index);
  return f;
}

Collider2D* ColliderOf(b2Fixture* f) {
  return reinterpret_cast<Collider2D*>(f->GetUserData().pointer);
}

// Box2D's own rule for two fixtures' filters.
bool FiltersMeet(const b2Filter& a, const b2Filter& b) {
  // FilterOf leaves groupIndex at Box2D's default of 0, so between our fixtures the category and
  // mask bits decide, and both sides must agree.
  if (a.groupIndex == b.groupIndex && a.groupIndex != 0) return a.groupIndex > 0;
  return (a.maskBits & b.categoryBits) != 0 && (a.categoryBits & b.maskBits) != 0;
}

// The capsule a circle sweeps from `from` to `to`, as a shape Box2D can measure.
b2DistanceProxy Capsule(b2Vec2 from, b2Vec2 to, float radius, b2Vec2 (&room)[2]) {
  // The proxy keeps a pointer to room instead of copying the points, so the caller's array must
  // live as long as the proxy. A circle that has not moved is passed as one point.
  room[0] = from;
  room[1] = to;
  b2DistanceProxy p;
  p.Set(room, from == to ? 1 : 2, radius);
  return p;
}

// Box2D's overlap test (what its triggers use), with the radii of both shapes.
bool Overlap(const b2DistanceProxy& a, const b2Transform& xa, const b2DistanceProxy& b,
             const b2Transform& xb) {
  b2DistanceInput in;
  in.proxyA = a;
  in.proxyB = b;
  in.transformA = xa;
  in.transformB = xb;
  in.useRadii = true;
  b2SimplexCache cache;
  // b2Distance reads the cache as a starting guess; a count of 0 tells it that there is none.
  cache.count = 0;
  b2DistanceOutput out;
  b2Distance(&out, &cache, &in);
  // Shapes that just touch count as overlapping; the small tolerance absorbs rounding in the
  // distance.
  return out.distance < 10.0f * b2_epsilon;
}

}  // namespace

// ---------------------------------------------------------------- setup

PhysicsSystem::Impl::Impl(PhysicsSystem* o) : owner(o) {
  world.SetContactListener(this);
  // A resting body must still be seen by a trigger that grows or moves over it.
  world.SetAllowSleeping(false);
  world.SetContinuousPhysics(false);  // switched on by the first step that needs it
  // Working sizes for a crowded arena, so that play does not grow them.
  bodies.reserve(1024);
  colliders.reserve(2048);
  pending.reserve(512);
  delivering.reserve(512);
  rebuild.reserve(64);
  swept.reserve(1024);
  for (auto& list : sweptByCategory) list.reserve(1024);
  touching.reserve(2048);
  touchingNow.reserve(2048);
  gridItems.reserve(4096);
  gridLinks.reserve(16384);
  // -1 marks an empty bucket and also ends a chain of links.
  gridHeads.assign(kGridBuckets, -1);
  gridLarge.reserve(256);
}

PhysicsSystem::Impl::~Impl() {
  // Components outliving the system (not expected) must not reach into a dead world.
  for (BodyRecord& r : bodies) {
    r.rb->body_ = nullptr;
    r.rb->record_ = -1;
    r.rb->system_ = nullptr;
  }
  for (ColliderRecord& r : colliders) {
    r.collider->fixture_ = nullptr;
    r.collider->ownBody_ = nullptr;
    r.collider->record_ = -1;
    r.collider->system_ = nullptr;
  }
}

// Starts at the collider's own object and goes up, so the nearest body wins. A disabled
// Rigidbody2D still counts, and its colliders rest with it; a destroyed one is passed over.
Rigidbody2D* PhysicsSystem::Impl::FindTarget(const Collider2D& c) {
  for (const Transform* t = &c.transform(); t; t = t->Parent())
    for (const auto& comp : t->object().Components())
      if (auto* rb = TypeCast<Rigidbody2D>(comp.get()); rb && !rb->IsDestroyed()) return rb;
  return nullptr;
}

// ---------------------------------------------------------------- bodies

b2Body* PhysicsSystem::Impl::EnsureBody(Rigidbody2D* rb) {
  // Both OnEnable and Attach come here, in either order, so a second call has to return the body
  // already made.
  if (BodyRecord* r = RecordOf(rb)) return r->body;
  const Transform& t = rb->transform();
  const BodyTuning tuning = TuningOf(*rb);
  if (tuning.type == BodyType::Dynamic && EffectiveMass(tuning.mass) != tuning.mass)
    Log::Warning(
        Format("Rigidbody2D on '{0}': mass must be positive; using 1", rb->object().Path()));
  const Vec2 pos{Finite(t.Position().x), Finite(t.Position().y)};
  const float rot = Finite(t.Rotation());
  b2BodyDef def;
  def.type = ToBox2D(tuning.type);
  def.position.Set(pos.x, pos.y);
  def.angle = rot * kDeg2Rad;
  def.linearDamping = NonNegative(tuning.linearDrag);
  def.angularDamping = NonNegative(tuning.angularDrag);
  def.gravityScale = Finite(tuning.gravityScale);
  def.fixedRotation = tuning.fixedRotation;
  def.bullet = tuning.continuous;
  // Attach can ask for the body of a disabled Rigidbody2D; that body starts switched off until
  // RefreshEnabled turns it on.
  def.enabled = ShouldSimulate(*rb);
  def.userData.pointer = reinterpret_cast<uintptr_t>(rb);
  b2Body* body = world.CreateBody(&def);
  rb->body_ = body;
  rb->system_ = owner;
  rb->record_ = static_cast<int>(bodies.size());
  bodies.push_back({rb, body, tuning, ChainVersion(t, nullptr), pos, rot, def.position, def.angle});
  // Must come before the impulse below, which Box2D divides by the mass: an impulse of 4 on mass 2
  // has to add a speed of 2.
  UpdateMass(bodies.back());

  // Values set before the body existed.
  body->SetLinearVelocity({rb->pendingVelocity_.x, rb->pendingVelocity_.y});
  body->SetAngularVelocity(rb->pendingAngular_ * kDeg2Rad);
  body->ApplyLinearImpulseToCenter({rb->pendingImpulse_.x, rb->pendingImpulse_.y}, true);
  body->ApplyForceToCenter({rb->pendingForce_.x, rb->pendingForce_.y}, true);
  rb->pendingVelocity_ = rb->pendingImpulse_ = rb->pendingForce_ = {};
  rb->pendingAngular_ = 0;

  // A body added at run time takes over the colliders below it.
  std::vector<Collider2D*> moving;
  // Gathered into a list first, because Detach and Attach reorder the collider records. The new
  // body's record already exists, so the EnsureBody inside Attach returns at once.
  CollectMoving(rb->object(), rb, moving);
  for (Collider2D* c : moving) {
    Detach(c);
    Attach(c);
  }
  return body;
}

// Takes colliders that have a fixture on some other body. Those without a record are left out,
// since Attach finds the right body when they are enabled.
void PhysicsSystem::Impl::CollectMoving(const Object& o, const Rigidbody2D* rb,
                                        std::vector<Collider2D*>& out) const {
  for (const auto& comp : o.Components())
    if (auto* c = TypeCast<Collider2D>(comp.get()); c && c->record_ >= 0)
      if (colliders[static_cast<std::size_t>(c->record_)].rb != rb) out.push_back(c);
  for (const Transform* child : o.transform.Children()) {
    const Object& co = child->object();
    bool ownBody = false;
    for (const auto& comp : co.Components())
      if (auto* other = TypeCast<Rigidbody2D>(comp.get()); other && !other->IsDestroyed())
        ownBody = true;
    // A child with a live Rigidbody2D keeps its colliders and everything below it.
    if (!ownBody) CollectMoving(co, rb, out);
  }
}

void PhysicsSystem::Impl::RefreshEnabled(Rigidbody2D* rb) {
  BodyRecord* r = RecordOf(rb);
  if (!r) return;
  // A shot stays disabled in Box2D, so that world.Step does not move it a second time after
  // MoveShot.
  bool on = ShouldSimulate(*rb) && !r->swept;
  if (r->body->IsEnabled() != on) r->body->SetEnabled(on);
}

void PhysicsSystem::Impl::SyncTuning(Rigidbody2D* rb) {
  BodyRecord* r = RecordOf(rb);
  if (!r) return;
  const BodyTuning t = TuningOf(*rb);
  if (!(t == r->tuning)) ApplyTuning(*r, t);
}

void PhysicsSystem::Impl::ReleaseBody(Rigidbody2D* rb, bool rehome) {
  BodyRecord* r = RecordOf(rb);
  if (!r) return;
  b2Body* body = r->body;
  std::vector<Collider2D*> orphans;
  // Collected before detaching, because Detach destroys the fixtures this list runs through. The
  // same list later serves to find the colliders a new home.
  for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) orphans.push_back(ColliderOf(f));
  for (Collider2D* c : orphans) Detach(c);
  world.DestroyBody(body);
  RemoveBodyRecord(rb->record_);
  rb->body_ = nullptr;
  rb->record_ = -1;
  if (!rehome) return;
  // FindTarget skips a destroyed Rigidbody2D, so these colliders go to the next body above or get
  // a static body of their own.
  for (Collider2D* c : orphans)
    if (c->IsActiveAndEnabled() && !c->IsDestroyed()) Attach(c);
}

// Swap and pop: with five records, removing index 1 moves record 4 there and sets its component's
// record_ to 1. References to either record are stale afterwards.
void PhysicsSystem::Impl::RemoveBodyRecord(int index) {
  auto i = static_cast<std::size_t>(index);
  if (i + 1 != bodies.size()) {
    bodies[i] = bodies.back();
    bodies[i].rb->record_ = index;
  }
  bodies.pop_back();
}

// The body's mass is its own value; the fixtures only decide where its centre is and how the
// mass spreads. Sensors are left out unless there is nothing else. Box2D's fixtures carry
// density 0, so that Box2D never works out a mass itself: it asserts on a shape whose inertia
// about the centre rounds to nothing (a tiny circle far from the body's origin).
void PhysicsSystem::Impl::UpdateMass(BodyRecord& r) {
  b2Body* body = r.body;
  // Box2D gives mass to dynamic bodies alone and ignores SetMassData on the others.
  if (body->GetType() != b2_dynamicBody) return;
  struct Sum {
    float mass = 0;
    b2Vec2 moment{0, 0};
    float inertia = 0;  // about the body's origin
  } solid, sensors;
  // Reads the density through the collider's record, so a fixture and its record must both be
  // present or both be gone by now. Attach and Detach therefore call this last.
  for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
    const Collider2D* c = ColliderOf(f);
    const float density =
        NonNegative(colliders[static_cast<std::size_t>(c->record_)].inputs.density);
    if (density <= 0) continue;
    b2MassData md;
    // Box2D returns the inertia about the body's origin, not the shape's centre, which is why the
    // values of several shapes can simply be added.
    f->GetShape()->ComputeMass(&md, density);
    Sum& s = f->IsSensor() ? sensors : solid;
    s.mass += md.mass;
    s.moment += md.mass * md.center;
    s.inertia += md.I;
  }
  const Sum& use = solid.mass > 0 ? solid : sensors;
  b2MassData out;
  out.mass = EffectiveMass(r.rb->mass);
  out.center.SetZero();
  out.I = 0;
  if (use.mass > 0) {
    out.center = (1.0f / use.mass) * use.moment;
    // Scales the spread to the body's own mass: colliders that add up to 4 on a body of mass 2
    // contribute half of their inertia.
    out.I = use.inertia * (out.mass / use.mass);
    // Box2D subtracts the centre's share and asserts that something is left; a point-like
    // spread gets the inertia of a small disc instead, or none if even that rounds away.
    const float offCentre = out.mass * b2Dot(out.center, out.center);
    if (!(out.I - offCentre > 1e-4f * out.I)) out.I = offCentre + out.mass * kMinInertiaPerMass;
    // With an inertia of 0 Box2D leaves the inverse inertia at 0, so contacts do not turn the
    // body.
    if (!(out.I - offCentre > 1e-4f * out.I)) out.I = 0;
  }
  body->SetMassData(&out);
}

void PhysicsSystem::Impl::ApplyTuning(BodyRecord& r, const BodyTuning& t) {
  b2Body* b = r.body;
  const BodyTuning old = r.tuning;
  // SetType destroys the body's contacts, so a trigger still touching something begins with it
  // again.
  if (t.type != old.type) b->SetType(ToBox2D(t.type));
  if (t.linearDrag != old.linearDrag) b->SetLinearDamping(NonNegative(t.linearDrag));
  if (t.angularDrag != old.angularDrag) b->SetAngularDamping(NonNegative(t.angularDrag));
  if (t.gravityScale != old.gravityScale) b->SetGravityScale(Finite(t.gravityScale));
  if (t.fixedRotation != old.fixedRotation) b->SetFixedRotation(t.fixedRotation);
  if (t.continuous != old.continuous) b->SetBullet(t.continuous);
  r.tuning = t;
  // SetType and SetFixedRotation make Box2D work out the mass from the fixtures, whose densities
  // are 0, so our own mass has to be put back after them.
  if (t.type != old.type || t.mass != old.mass || t.fixedRotation != old.fixedRotation)
    UpdateMass(r);
}

void PhysicsSystem::Impl::PlaceFromTransform(BodyRecord& r, std::uint32_t version) {
  const Transform& t = r.rb->transform();
  const Vec2 p = t.Position().xy();
  const float deg = t.Rotation();
  r.version = version;
  if (!IsFinite(p) || !std::isfinite(deg)) {
    Log::Warning(
        Format("Rigidbody2D on '{0}': the placement set by code is not a number; "
               "the body stays where it was",
               r.rb->object().Path()));
    // Both parts are written back, because the bad value now sits in the transform and would
    // otherwise stay there.
    CopyBodyToTransform(r, true);
    return;
  }
  // Keep the body's exact values for whatever code left alone.
  b2Vec2 bp = p == r.position ? r.body->GetPosition() : b2Vec2(p.x, p.y);
  // Compares with the degrees last read from the transform: turning radians into degrees and back
  // may not give the same float, so code that sets just the position would otherwise nudge the
  // angle.
  float angle = deg == r.rotation ? r.body->GetAngle() : deg * kDeg2Rad;
  // A version can change while the placement does not, for instance through a new scale; the body
  // is then left alone.
  if (bp != r.body->GetPosition() || angle != r.body->GetAngle()) r.body->SetTransform(bp, angle);
  // A shot put somewhere by code is there, not on its way there.
  r.sweptFrom = r.body->GetTransform();
  r.position = p;
  r.rotation = deg;
  r.bodyPosition = bp;
  r.bodyAngle = angle;
}

// ---------------------------------------------------------------- fixtures

void PhysicsSystem::Impl::Attach(Collider2D* c) {
  // A collider that already has a fixture is left as it is, so repeated calls do no harm.
  if (c->record_ >= 0 || c->IsDestroyed()) return;
  const ShapeKind kind = KindOf(*c);
  if (kind == ShapeKind::None) return;  // a bare Collider2D has no shape
  c->system_ = owner;
  Rigidbody2D* rb = FindTarget(*c);
  b2Body* own = nullptr;
  b2Body* body = nullptr;
  if (rb) {
    // Creating the body also moves over colliders below it. This one still has no record, so
    // CollectMoving leaves it out and it is not attached twice.
    body = EnsureBody(rb);
  } else {
    b2BodyDef def;
    def.type = b2_staticBody;
    Vec2 p = c->transform().Position().xy();
    def.position.Set(Finite(p.x), Finite(p.y));
    def.angle = Finite(c->transform().Rotation() * kDeg2Rad);
    own = body = world.CreateBody(&def);
  }
  const Transform* frame = rb ? &rb->transform() : nullptr;
  // For an own body the collider's transform is its own frame, so the chain stays constant.
  // Movement is then noticed through placedVersion in SyncBeforeStep, not as a shape change.
  const ShapeInputs in = InputsOf(*c, kind, rb ? frame : &c->transform());
  WarnAboutShape(*c, in);
  const Placement place = LocalPlacement(*c, in, frame);
  b2CircleShape circle;
  b2PolygonShape box;
  b2Shape* shape = kind == ShapeKind::Circle ? static_cast<b2Shape*>(&circle) : &box;
  WriteShape(shape, in, place);
  b2FixtureDef fd;
  fd.shape = shape;
  fd.density = 0;  // see UpdateMass
  fd.friction = NonNegative(in.friction);
  fd.restitution = NonNegative(in.bounciness);
  fd.isSensor = in.trigger;
  fd.filter = FilterOf(c->layer);
  fd.userData.pointer = reinterpret_cast<uintptr_t>(c);
  b2Fixture* f = body->CreateFixture(&fd);
  c->fixture_ = f;
  c->ownBody_ = own;
  c->fixtureSerial_ = nextSerial++;
  // 0 is what Detach writes for a collider without a fixture, so the counter skips it when it
  // wraps around.
  if (nextSerial == 0) nextSerial = 1;
  c->record_ = static_cast<int>(colliders.size());
  colliders.push_back(
      {c, f, body, rb, in, own ? ChainVersion(c->transform(), nullptr) : 0u, c->layer});
  if (BodyRecord* r = RecordOf(rb)) UpdateMass(*r);
}

void PhysicsSystem::Impl::Detach(Collider2D* c) {
  if (c->record_ < 0) return;
  // A copy, because RemoveColliderRecord overwrites or drops the original while its body is still
  // needed below.
  const ColliderRecord r = colliders[static_cast<std::size_t>(c->record_)];
  if (c->ownBody_) {
    // Destroying an own body destroys its fixture with it.
    world.DestroyBody(r.body);
  } else {
    r.body->DestroyFixture(r.fixture);
  }
  RemoveColliderRecord(c->record_);
  c->fixture_ = nullptr;
  c->ownBody_ = nullptr;
  c->fixtureSerial_ = 0;
  c->record_ = -1;
  // After the fixture and the record are gone, so the sums no longer contain this collider.
  if (BodyRecord* br = RecordOf(r.rb)) UpdateMass(*br);
}

void PhysicsSystem::Impl::RemoveColliderRecord(int index) {
  auto i = static_cast<std::size_t>(index);
  if (i + 1 != colliders.size()) {
    colliders[i] = colliders.back();
    colliders[i].collider->record_ = index;
  }
  colliders.pop_back();
}

// Picks the mildest treatment that is still right. FindTarget walks the hierarchy, so it runs just
// when the chain has changed. An own body's chain does not change, and SyncBeforeStep looks for a
// new Rigidbody2D above it instead.
PhysicsSystem::Impl::Change PhysicsSystem::Impl::Compare(const ColliderRecord& r,
                                                         const ShapeInputs& now) const {
  if (now == r.inputs) return Change::None;
  // A sensor must see what it already overlaps as new: rebuild, so Box2D begins afresh.
  if (now.trigger != r.inputs.trigger) return Change::Rebuild;
  // Something between the collider and its body changed: maybe it was moved to another body.
  if (now.chain != r.inputs.chain && FindTarget(*r.collider) != r.rb) return Change::Rebuild;
  return Change::InPlace;
}

void PhysicsSystem::Impl::ApplyInPlace(ColliderRecord& r, const ShapeInputs& now) {
  const ShapeInputs old = r.inputs;
  b2Fixture* f = r.fixture;
  const bool geometry = now.offset != old.offset || now.dims != old.dims ||
                        now.scale != old.scale || now.chain != old.chain;
  if (geometry) {
    WarnAboutShape(*r.collider, now);
    WriteShape(f->GetShape(), now,
               LocalPlacement(*r.collider, now, r.rb ? &r.rb->transform() : nullptr));
  }
  const bool friction = now.friction != old.friction;
  const bool bounce = now.bounciness != old.bounciness;
  if (friction) f->SetFriction(NonNegative(now.friction));
  if (bounce) f->SetRestitution(NonNegative(now.bounciness));
  // Box2D mixes friction and restitution when a contact is made and then keeps the result, so
  // existing contacts of this fixture would go on with the old values.
  if (friction || bounce) {
    for (b2ContactEdge* e = r.body->GetContactList(); e; e = e->next) {
      b2Contact* contact = e->contact;
      if (contact->GetFixtureA() != f && contact->GetFixtureB() != f) continue;
      if (friction) contact->ResetFriction();
      if (bounce) contact->ResetRestitution();
    }
  }
  // Stored before UpdateMass, which reads the density from here.
  r.inputs = now;
  if (geometry || now.density != old.density)
    if (BodyRecord* br = RecordOf(r.rb)) UpdateMass(*br);
  if (geometry) Refit(r);
}

// Re-placing the body at the same spot makes Box2D refit the fixture's broad-phase box; its
// contacts stay, so a trigger that grows does not begin again with what it touches. A shape
// still inside the box Box2D keeps for it needs none: Box2D tests the shape itself against
// everything near that box. A circle is refitted with room to grow (a pulsing pick-up), so
// that its next few frames need none either.
void PhysicsSystem::Impl::Refit(ColliderRecord& r) {
  b2Fixture* f = r.fixture;
  if (!r.body->IsEnabled()) return;  // no box: enabling the body makes one
  b2AABB now;
  f->GetShape()->ComputeAABB(&now, r.body->GetTransform(), 0);
  if (f->GetAABB(0).Contains(now)) return;
  b2Shape* shape = f->GetShape();
  const float radius = shape->m_radius;
  // A radius of 2 is refitted as 2.2, and growth to 2.1 then needs no new box. The true radius
  // goes back right after, so the extra room does not count in contact tests.
  if (shape->GetType() == b2Shape::e_circle) shape->m_radius = radius * (1 + kRefitRoom);
  r.body->SetTransform(r.body->GetPosition(), r.body->GetAngle());
  shape->m_radius = radius;
}

// Does for one collider, at once, what SyncBeforeStep does for all of them, so that ShapeChanged
// need not wait for a step.
void PhysicsSystem::Impl::Refresh(Collider2D* c) {
  if (c->record_ < 0) return;
  ColliderRecord& r = colliders[static_cast<std::size_t>(c->record_)];
  const ShapeInputs now = InputsOf(*c, r.inputs.kind, r.rb ? &r.rb->transform() : &c->transform());
  switch (Compare(r, now)) {
    case Change::None:
      break;
    case Change::InPlace:
      ApplyInPlace(r, now);
      break;
    case Change::Rebuild:
      // From here r no longer refers to this collider, so both calls work from the component.
      Detach(c);
      Attach(c);
      break;
  }
}

// ---------------------------------------------------------------- the step

void PhysicsSystem::Impl::Step(float dt) {
  // Written this way so that 0, a negative length and NaN all skip the step, delivery included.
  if (!(dt > 0)) return;
  SyncBeforeStep();
  // After the sync, so that a shot placed by code is swept from its new place, and outside the
  // timed part, which covers Box2D's own step alone.
  SweepShots(dt);
  const auto began = std::chrono::steady_clock::now();
  world.Step(dt, kVelocityIterations, kPositionIterations);
  box2dSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  WriteBack();
  Deliver();
}

void PhysicsSystem::Impl::SyncBeforeStep() {
  bool sweep = false;
  for (BodyRecord& r : bodies) {
    const BodyTuning t = TuningOf(*r.rb);
    // Comes first, since the checks below for continuous collision and for shots depend on the
    // current tuning.
    if (!(t == r.tuning)) ApplyTuning(r, t);
    if (t.continuous && !sweep)
      for (const b2Fixture* f = r.body->GetFixtureList(); f; f = f->GetNext())
        if (!f->IsSensor()) sweep = true;
    // Dying bodies drop out at once, not at the end of the frame.
    if (r.rb->IsDestroyed() && r.body->IsEnabled()) r.body->SetEnabled(false);
    const std::uint32_t v = ChainVersion(r.rb->transform(), nullptr);
    if (v != r.version) PlaceFromTransform(r, v);
    // When a body becomes a shot, its path starts where it stands, so the first sweep is a mere
    // point. When it stops being one, RefreshEnabled hands it back to Box2D.
    if (const bool shot = IsShot(r); shot != r.swept) {
      r.swept = shot;
      r.sweptFrom = r.body->GetTransform();
      r.force.SetZero();
      RefreshEnabled(r.rb);
    }
  }
  if (world.GetContinuousPhysics() != sweep) world.SetContinuousPhysics(sweep);
  rebuild.clear();
  for (ColliderRecord& r : colliders) {
    Collider2D* c = r.collider;
    if (c->layer != r.layer) {
      r.layer = c->layer;
      // New filter data makes Box2D check the existing contacts again, so a layer change needs no
      // new fixture.
      r.fixture->SetFilterData(FilterOf(r.layer));
    }
    const ShapeInputs now =
        InputsOf(*c, r.inputs.kind, r.rb ? &r.rb->transform() : &c->transform());
    switch (Compare(r, now)) {
      case Change::None:
        break;
      case Change::InPlace:
        ApplyInPlace(r, now);
        break;
      case Change::Rebuild:
        // Postponed, because Detach would move another record into this slot while the loop is
        // still running.
        rebuild.push_back(c);
        continue;
    }
    if (r.rb) continue;
    // An own body follows its object, unless the object now sits under a Rigidbody2D.
    const std::uint32_t v = ChainVersion(c->transform(), nullptr);
    if (v == r.placedVersion) continue;
    // An own body's chain is constant, so Compare cannot see that a Rigidbody2D now stands above
    // the collider; it is looked for here once the transform has changed.
    if (FindTarget(*c)) {
      rebuild.push_back(c);
      continue;
    }
    const Transform& t = c->transform();
    const Vec2 p = t.Position().xy();
    const float angle = t.Rotation() * kDeg2Rad;
    if (IsFinite(p) && std::isfinite(angle)) r.body->SetTransform({p.x, p.y}, angle);
    // Stored even when the placement was not a number, so the body keeps its place and the same
    // value is not tried at each step.
    r.placedVersion = v;
  }
  for (Collider2D* c : rebuild) {
    Detach(c);
    Attach(c);
  }
  rebuild.clear();
}

// ---------------------------------------------------------------- shots

bool PhysicsSystem::Impl::IsShot(const BodyRecord& r) const {
  const b2Body* b = r.body;
  // Asks ShouldSimulate instead of the body's enabled flag, because a shot's body is disabled in
  // Box2D. A body without fixtures has nothing to sweep and is left to Box2D.
  if (!r.tuning.continuous || b->GetType() != b2_dynamicBody || !ShouldSimulate(*r.rb) ||
      !b->GetFixtureList())
    return false;
  for (const b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext())
    if (!f->IsSensor() || f->GetType() != b2Shape::e_circle) return false;
  return true;
}

void PhysicsSystem::Impl::AddForceToShot(Rigidbody2D* rb, Vec2 force) {
  if (BodyRecord* r = RecordOf(rb); r && r->swept) r->force += b2Vec2(force.x, force.y);
}

// Tests first and moves afterwards: a shot is tested along the path of its last move, so what it
// crossed is reported one step after the move. At 30 units per second and 1/60 s that path is a
// capsule 0.5 long. Solid and trigger colliders alike are tested where they stand now.
void PhysicsSystem::Impl::SweepShots(float dt) {
  swept.clear();
  for (auto& list : sweptByCategory) list.clear();
  for (BodyRecord& r : bodies) {
    if (!r.swept) continue;
    const b2Transform& now = r.body->GetTransform();
    for (b2Fixture* f = r.body->GetFixtureList(); f; f = f->GetNext()) {
      const auto* circle = static_cast<const b2CircleShape*>(f->GetShape());
      // Both ends are taken in world space, each with its own transform, so an off-centre circle
      // also follows the body's turn.
      SweptCircle s{
          f, b2Mul(r.sweptFrom, circle->m_p), b2Mul(now, circle->m_p), circle->m_radius, {}};
      const b2Vec2 room(s.radius, s.radius);
      s.box.lowerBound = b2Min(s.from, s.to) - room;
      s.box.upperBound = b2Max(s.from, s.to) + room;
      const int index = static_cast<int>(swept.size());
      swept.push_back(s);
      const std::uint16_t category = f->GetFilterData().categoryBits;
      for (int bit = 0; bit < 16; ++bit)
        if (category & (1u << bit)) sweptByCategory[bit].push_back(index);
    }
    r.sweptFrom = now;
  }
  touchingNow.clear();
  std::uint16_t wanted = 0;
  // The union of what the shots can meet; colliders outside it need not enter the grid.
  for (const SweptCircle& s : swept) wanted |= s.fixture->GetFilterData().maskBits;
  FillGrid(wanted);
  for (int i = 0; i < static_cast<int>(swept.size()); ++i) {
    const SweptCircle& a = swept[static_cast<std::size_t>(i)];
    SweepAgainstWorld(i);
    // Other shots, each pair once: only those of a category this one meets.
    const b2Filter fa = a.fixture->GetFilterData();
    for (int bit = 0; bit < 16; ++bit) {
      if (!(fa.maskBits & (1u << bit))) continue;
      for (int j : sweptByCategory[bit]) {
        // The lists hold indices into swept, so looking just at later ones keeps a shot from
        // meeting itself and a pair from being seen from both sides.
        if (j <= i) continue;
        const SweptCircle& b = swept[static_cast<std::size_t>(j)];
        if (a.fixture->GetBody() == b.fixture->GetBody() ||
            !FiltersMeet(fa, b.fixture->GetFilterData()) || !b2TestOverlap(a.box, b.box))
          continue;
        b2Vec2 roomA[2], roomB[2];
        if (!Overlap(Capsule(a.from, a.to, a.radius, roomA), b2Transform(b2Vec2_zero, b2Rot(0)),
                     Capsule(b.from, b.to, b.radius, roomB), b2Transform(b2Vec2_zero, b2Rot(0))))
          continue;
        const std::uint32_t sa = ColliderOf(a.fixture)->fixtureSerial_;
        const std::uint32_t sb = ColliderOf(b.fixture)->fixtureSerial_;
        // The smaller serial goes first, so the key stays the same when the two shots swap places
        // in the list between steps.
        Touched(a, b.fixture, {std::min(sa, sb), std::max(sa, sb)});
      }
    }
  }
  // Touched searches this list with a binary search at the next step, so it has to be sorted
  // before it becomes touching.
  std::sort(touchingNow.begin(), touchingNow.end());
  touching.swap(touchingNow);
  for (BodyRecord& r : bodies)
    if (r.swept) MoveShot(r, dt);
}

namespace {

// Both ends are inclusive: x0 = 2 and x1 = 4 cover three columns.
struct CellRange {
  int x0, y0, x1, y1;
};

CellRange CellsOf(const b2AABB& box, float cell) {
  // Floor, not a plain cast, which would round towards zero: with cells of size 1, -0.5 belongs to
  // cell -1, not to cell 0.
  auto at = [cell](float v) { return static_cast<int>(std::floor(v / cell)); };
  return {at(box.lowerBound.x), at(box.lowerBound.y), at(box.upperBound.x), at(box.upperBound.y)};
}

// The mask works only if the number of buckets is a power of two. Unsigned arithmetic lets
// negative cells wrap in a defined way. Different cells can share a bucket, which costs extra
// tests but gives no false hits, since SweepAgainst checks the boxes.
int BucketOf(int x, int y, int buckets) {
  const auto h =
      static_cast<std::uint32_t>(x) * 73856093u ^ static_cast<std::uint32_t>(y) * 19349663u;
  return static_cast<int>(h & static_cast<std::uint32_t>(buckets - 1));
}

// Far out of the arena (or not a number): no grid, only the list of large boxes.
bool Placeable(const b2AABB& box) {
  constexpr float kFar = 1e6f;
  // Comparisons with NaN are false, so such a box counts as not placeable.
  return box.lowerBound.x > -kFar && box.lowerBound.y > -kFar && box.upperBound.x < kFar &&
         box.upperBound.y < kFar;
}

}  // namespace

void PhysicsSystem::Impl::FillGrid(std::uint16_t categories) {
  // Resets just the buckets used last time, which the old links name, instead of the whole table;
  // it must therefore run before the links are cleared.
  for (const GridLink& link : gridLinks) gridHeads[static_cast<std::size_t>(link.bucket)] = -1;
  gridItems.clear();
  gridLinks.clear();
  gridLarge.clear();
  if (!categories) return;
  for (const ColliderRecord& r : colliders) {
    b2Fixture* f = r.fixture;
    // The enabled check also guards GetAABB below, since a disabled body's fixtures have no
    // broad-phase boxes. It keeps the shots out of the grid as well.
    if (!r.body->IsEnabled() || !(f->GetFilterData().categoryBits & categories)) continue;
    // The box Box2D made for the fixture's last move: where it was and where it is.
    const b2AABB box = f->GetAABB(0);
    const int index = static_cast<int>(gridItems.size());
    gridItems.push_back({f, box, -1});
    const CellRange c = CellsOf(box, kGridCell);
    // A long wall would fill a great many cells, so wide boxes go to a list that is tested against
    // each swept circle.
    if (!Placeable(box) || c.x1 - c.x0 >= kGridMaxCells || c.y1 - c.y0 >= kGridMaxCells) {
      gridLarge.push_back(index);
      continue;
    }
    for (int y = c.y0; y <= c.y1; ++y)
      for (int x = c.x0; x <= c.x1; ++x) {
        const int bucket = BucketOf(x, y, kGridBuckets);
        int& head = gridHeads[static_cast<std::size_t>(bucket)];
        // Links form a chain per bucket, newest first: with head 3, a new link 7 points to 3 and
        // becomes the head.
        gridLinks.push_back({index, head, bucket});
        head = static_cast<int>(gridLinks.size()) - 1;
      }
  }
}

void PhysicsSystem::Impl::SweepAgainstWorld(int index) {
  const SweptCircle& s = swept[static_cast<std::size_t>(index)];
  for (int i : gridLarge) SweepAgainst(index, gridItems[static_cast<std::size_t>(i)]);
  if (!Placeable(s.box)) return;
  const CellRange c = CellsOf(s.box, kGridCell);
  for (int y = c.y0; y <= c.y1; ++y)
    for (int x = c.x0; x <= c.x1; ++x)
      for (int l = gridHeads[static_cast<std::size_t>(BucketOf(x, y, kGridBuckets))]; l >= 0;
           l = gridLinks[static_cast<std::size_t>(l)].next)
        SweepAgainst(
            index,
            gridItems[static_cast<std::size_t>(gridLinks[static_cast<std::size_t>(l)].item)]);
}

void PhysicsSystem::Impl::SweepAgainst(int index, GridItem& item) {
  // An item spread over several cells turns up repeatedly for one circle. Circles are handled one
  // after another and FillGrid starts items at -1, so remembering the last index is enough.
  if (item.seenBy == index) return;
  item.seenBy = index;
  const SweptCircle& s = swept[static_cast<std::size_t>(index)];
  if (!b2TestOverlap(s.box, item.box)) return;
  b2Fixture* other = item.fixture;
  if (!FiltersMeet(s.fixture->GetFilterData(), other->GetFilterData())) return;
  const b2Transform& xf = other->GetBody()->GetTransform();
  const b2Shape* shape = other->GetShape();
  bool overlap;
  if (shape->GetType() == b2Shape::e_circle) {
    // Circle and capsule: the distance from the circle's centre to the swept segment.
    const b2Vec2 centre = b2Mul(xf, static_cast<const b2CircleShape*>(shape)->m_p);
    const b2Vec2 d = s.to - s.from;
    const float length2 = b2Dot(d, d);
    // The clamp keeps the nearest point on the segment, and an unmoved shot uses its start. For a
    // sweep from (0, 0) to (4, 0) with radius 0.1 and a circle of radius 0.3 at (1, 0.5), t is
    // 0.25, the distance 0.5 and the gap 0.1, so they do not touch.
    const float t = length2 > 0 ? b2Clamp(b2Dot(centre - s.from, d) / length2, 0.0f, 1.0f) : 0.0f;
    const float gap = b2Distance(centre, s.from + t * d) - s.radius - shape->m_radius;
    overlap = gap < 10.0f * b2_epsilon;
  } else {
    b2Vec2 room[2];
    b2DistanceProxy proxy;
    proxy.Set(shape, 0);
    // The capsule's points are already in world space, hence the identity transform; the other
    // shape still needs its body's.
    overlap = Overlap(Capsule(s.from, s.to, s.radius, room), b2Transform(b2Vec2_zero, b2Rot(0)),
                      proxy, xf);
  }
  if (overlap)
    Touched(s, other, {ColliderOf(s.fixture)->fixtureSerial_, ColliderOf(other)->fixtureSerial_});
}

void PhysicsSystem::Impl::Touched(const SweptCircle& shot, b2Fixture* other, Touch key) {
  // Noted on each step of an overlap, not just the first, or the contact would begin again two
  // steps later. A rebuilt fixture has a new serial and so does count as new.
  touchingNow.push_back(key);
  // Overlapping at the last step too: no new contact.
  if (!std::binary_search(touching.begin(), touching.end(), key)) Begin(shot.fixture, other);
}

// One body alone through Box2D's step: velocity from gravity, force and damping, then the
// move, each limited to what Box2D allows in one step.
void PhysicsSystem::Impl::MoveShot(BodyRecord& r, float h) {
  b2Body* b = r.body;
  const float mass = b->GetMass();
  const float invMass = mass > 0 ? 1.0f / mass : 0.0f;
  b2Vec2 v = b->GetLinearVelocity();
  float w = b->GetAngularVelocity();
  v += h * (b->GetGravityScale() * world.GetGravity() + invMass * r.force);
  r.force.SetZero();
  // Damping as Box2D applies it, stable for large values: with drag 1 and a step of 1/60 s the
  // speed is multiplied by 60/61, about 0.984.
  v *= 1.0f / (1.0f + h * b->GetLinearDamping());
  w *= 1.0f / (1.0f + h * b->GetAngularDamping());
  const b2Vec2 translation = h * v;
  if (b2Dot(translation, translation) > b2_maxTranslationSquared)
    v *= b2_maxTranslation / translation.Length();
  const float rotation = h * w;
  if (rotation * rotation > b2_maxRotationSquared) w *= b2_maxRotation / std::fabs(rotation);
  b2Vec2 c = b->GetWorldCenter();
  const float a = b->GetAngle() + h * w;
  c += h * v;
  const b2Rot q(a);
  // The body turns about its centre of mass, while SetTransform wants the origin, so the turned
  // local centre is subtracted from the new centre.
  b->SetTransform(c - b2Mul(q, b->GetLocalCenter()), a);
  b->SetLinearVelocity(v);
  b->SetAngularVelocity(w);
}

void PhysicsSystem::Impl::WriteBack() {
  for (BodyRecord& r : bodies) {
    b2Body* b = r.body;
    // A shot is disabled in Box2D but has been moved by MoveShot, so it must not be skipped with
    // the other disabled bodies.
    if (b->GetType() == b2_staticBody || (!b->IsEnabled() && !r.swept)) continue;
    const b2Vec2 bp = b->GetPosition();
    const float angle = b->GetAngle();
    // A resting body leaves its transform and version untouched, so the next sync finds nothing to
    // do for it.
    if (bp == r.bodyPosition && angle == r.bodyAngle) continue;
    CopyBodyToTransform(r, false);
  }
}

void PhysicsSystem::Impl::CopyBodyToTransform(BodyRecord& r, bool all) {
  const b2Vec2 bp = r.body->GetPosition();
  const float angle = r.body->GetAngle();
  Transform& t = r.rb->transform();
  // Unless all is set, a part that Box2D did not change is not written, which spares the transform
  // a rounding error. The z value belongs to the transform and is kept.
  if (all || bp != r.bodyPosition) t.SetPosition({bp.x, bp.y, Finite(t.Position().z)});
  if (all || angle != r.bodyAngle) t.SetRotation(angle * kRad2Deg);
  r.bodyPosition = bp;
  r.bodyAngle = angle;
  // Read back from the transform, not copied from the body: going through a parent may round, and
  // PlaceFromTransform compares with what the transform returns.
  r.position = t.Position().xy();
  r.rotation = t.Rotation();
  // Taken after the writes above, so that the next sync does not mistake them for a change made by
  // code.
  r.version = ChainVersion(t, nullptr);
}

void PhysicsSystem::Impl::BeginContact(b2Contact* contact) {
  Begin(contact->GetFixtureA(), contact->GetFixtureB());
}

void PhysicsSystem::Impl::Begin(b2Fixture* a, b2Fixture* b) {
  const bool sa = a->IsSensor(), sb = b->IsSensor();
  // Contacts between two solid colliders are left to Box2D and are not reported.
  if (!sa && !sb) return;
  Collider2D* ca = ColliderOf(a);
  Collider2D* cb = ColliderOf(b);
  // Notes handles and serials, because Box2D calls this inside its step and either collider may be
  // gone by delivery. Two triggers make two entries, one for each side.
  if (sa) pending.push_back({ca->handle(), ca->fixtureSerial_, cb->handle(), cb->fixtureSerial_});
  if (sb) pending.push_back({cb->handle(), cb->fixtureSerial_, ca->handle(), ca->fixtureSerial_});
}

Collider2D* PhysicsSystem::Impl::Live(Handle h, std::uint32_t serial) const {
  Collider2D* c = Ref<Collider2D>::FromHandle(h).get();
  if (!c || c->IsDestroyed() || !c->IsActiveAndEnabled() || c->record_ < 0) return nullptr;
  // A different serial means the fixture was rebuilt or removed since the contact, which therefore
  // no longer applies.
  if (c->fixtureSerial_ != serial || c->object().IsDestroyed()) return nullptr;
  const ColliderRecord& r = colliders[static_cast<std::size_t>(c->record_)];
  // A shot's body is disabled in Box2D, so its swept flag stands in for the enabled one.
  const bool moving =
      r.body->IsEnabled() ||
      (r.rb && r.rb->record_ >= 0 && bodies[static_cast<std::size_t>(r.rb->record_)].swept);
  if (!moving || (r.rb && r.rb->IsDestroyed())) return nullptr;
  return c;
}

void PhysicsSystem::Impl::Deliver() {
  if (pending.empty()) return;
  // The loop runs over a list of its own, so contacts added meanwhile would wait for the next
  // delivery. Swapping also lets both lists keep their memory.
  delivering.swap(pending);
  // Each contact is checked again right before its delivery: an earlier one may have
  // destroyed or disabled either side.
  for (const PendingContact& p : delivering) {
    Collider2D* trigger = Live(p.trigger, p.triggerSerial);
    if (!trigger) continue;
    Collider2D* other = Live(p.other, p.otherSerial);
    if (!other) continue;
    if (World* w = trigger->object().GetWorld())
      w->DeliverTriggerContact(&trigger->object(), *other);
  }
  delivering.clear();
}

// ---------------------------------------------------------------- PhysicsSystem

PhysicsSystem::PhysicsSystem() : impl_(std::make_unique<Impl>(this)) {}
PhysicsSystem::~PhysicsSystem() = default;

void PhysicsSystem::StepPhysics(float stepLength) {
  impl_->Step(stepLength);
}

Vec2 PhysicsSystem::Gravity() const {
  b2Vec2 g = impl_->world.GetGravity();
  return {g.x, g.y};
}

void PhysicsSystem::SetGravity(Vec2 gravity) {
  // A gravity that is not a number is dropped and the old one stays. Bodies feel it in proportion
  // to gravityScale, which is 0 unless set.
  if (IsFinite(gravity)) impl_->world.SetGravity({gravity.x, gravity.y});
}

// Includes the static bodies of colliders without a Rigidbody2D, and disabled ones such as shots.
int PhysicsSystem::BodyCount() const {
  return impl_->world.GetBodyCount();
}

// Box2D keeps no such total, so this walks all bodies and costs time in proportion to their
// fixtures.
int PhysicsSystem::FixtureCount() const {
  int n = 0;
  for (const b2Body* b = impl_->world.GetBodyList(); b; b = b->GetNext())
    for (const b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) ++n;
  return n;
}

int PhysicsSystem::ContactCount() const {
  return impl_->world.GetContactCount();
}

void* PhysicsSystem::NativeWorld() {
  return &impl_->world;
}

double PhysicsSystem::Box2DSeconds() const {
  return impl_->box2dSeconds;
}

bool PhysicsSystem::IsShot(const void* nativeBody) const {
  auto* body = static_cast<b2Body*>(const_cast<void*>(nativeBody));  // GetUserData is not const
  const auto* rb = reinterpret_cast<const Rigidbody2D*>(body->GetUserData().pointer);
  // Own static bodies carry no user data and give false. The flag is set during the sync, so a new
  // shot counts as one from its first step on.
  return rb && rb->record_ >= 0 && impl_->bodies[static_cast<std::size_t>(rb->record_)].swept;
}

}  // namespace engine
