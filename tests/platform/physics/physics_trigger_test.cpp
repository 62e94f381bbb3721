// Trigger contacts: once per begin, to the right objects, never from what is switched off, and
// never for a side that went away while the contacts of a step were being delivered.
#include <algorithm>

#include "physics_test_world.h"
#include "platform/core/log.h"

namespace physics_test {
namespace {

using Names = std::vector<std::string>;

// Takes the list by value and sorts that copy, so a recorder's own order of arrival stays as it
// was.
Names Sorted(Names v) {
  std::sort(v.begin(), v.end());
  return v;
}

// The zone reaches one unit to each side of the origin, so a ball at x = 5 is clear of it, while
// one at 0 or 0.5 is inside.
TEST_F(PhysicsTest, TriggerReportsEachBeginOnceAndAgainAfterReentering) {
  Object* zone = Zone("Zone", {0, 0});
  Object* goblin = Ball("Goblin", {5, 0});
  Frames(2);
  EXPECT_TRUE(Hits(zone).empty());

  goblin->transform.SetPosition({0, 0, 0});
  Frames(10);
  EXPECT_EQ(Hits(zone), Names{"Goblin"}) << "staying inside is not a new begin";

  // The ball has to be seen outside for a while: the old contact must end before coming back can
  // count as a new begin.
  goblin->transform.SetPosition({5, 0, 0});
  Frames(3);
  goblin->transform.SetPosition({0.5f, 0, 0});
  Frames(3);
  EXPECT_EQ(Hits(zone), (Names{"Goblin", "Goblin"}));
}

TEST_F(PhysicsTest, MovingSensorProjectileReportsAStaticWall) {
  Object* wall = Spawn("Wall", {3, 0}, [](Object& o) {
    o.AddComponent<BoxCollider2D>()->size = {1, 10};
    // The solid wall gets a recorder too, so that its empty list shows it was not told.
    o.AddComponent<TriggerRecorder>();
  });
  Object* pellet = Spawn("Pellet", {0, 0}, [](Object& o) {
    o.AddComponent<Rigidbody2D>()->SetVelocity({30, 0});
    auto* c = o.AddComponent<CircleCollider2D>();
    c->radius = 0.1f;
    c->isTrigger = true;
    o.AddComponent<TriggerRecorder>();
  });
  // Half a unit per frame makes about five units in ten frames, enough to cross the wall, which
  // spans 2.5 to 3.5.
  Frames(10);
  EXPECT_EQ(Hits(pellet), Names{"Wall"});
  EXPECT_TRUE(Hits(wall).empty()) << "only the trigger's object is told";
  EXPECT_GT(pellet->transform.Position().x, 3.5f) << "a sensor passes through";
}

// The same setup serves both sides. Their centres are half a unit apart, and each must be told of
// the other exactly once in five frames.
TEST_F(PhysicsTest, TwoTriggersBothHearOfEachOther) {
  auto sensorBall = [](Object& o) {
    o.AddComponent<Rigidbody2D>();
    auto* c = o.AddComponent<CircleCollider2D>();
    c->isTrigger = true;
    o.AddComponent<TriggerRecorder>();
  };
  Object* a = Spawn("A", {0, 0}, sensorBall);
  Object* b = Spawn("B", {0.5f, 0}, sensorBall);
  Frames(5);
  EXPECT_EQ(Hits(a), Names{"B"});
  EXPECT_EQ(Hits(b), Names{"A"});
}

TEST_F(PhysicsTest, TriggerOnAChildReportsFromItsPlaceInTheBody) {
  Spawn("Post", {0, 2}, [](Object& o) { o.AddComponent<BoxCollider2D>()->size = {0.2f, 0.2f}; });
  // Hero's own circle has a radius of 0.25 around the origin, far from the post at (0, 2), so only
  // a trigger in Reach's turned place can meet it.
  Object* hero = Ball("Hero", {0, 0});
  hero->transform.SetRotation(90);
  Object* reach = world.CreateObject("Reach", &hero->transform);
  reach->transform.SetLocalPosition({2, 0, 0});  // turned with the hero: world (0, 2)
  auto* c = reach->AddComponent<CircleCollider2D>();
  c->radius = 0.3f;
  c->isTrigger = true;
  reach->AddComponent<TriggerRecorder>();
  EXPECT_EQ(c->AttachedRigidbody(), hero->GetComponent<Rigidbody2D>());
  Frames(3);
  EXPECT_EQ(Hits(reach), Names{"Post"});
}

TEST_F(PhysicsTest, ADisabledReceiverStillHearsItsTrigger) {
  Object* zone = Zone("Zone", {0, 0});
  // Only the recorder is switched off; the collider beside it stays enabled, and that is what
  // decides whether contacts are delivered.
  zone->GetComponent<TriggerRecorder>()->SetEnabled(false);
  Object* goblin = Ball("Goblin", {5, 0});
  Frames(2);
  goblin->transform.SetPosition({0, 0, 0});
  Frames(3);
  EXPECT_EQ(Hits(zone), Names{"Goblin"});
}

// One function both switches a side off and brings it back, so each case undoes exactly what it
// did.
struct SilenceCase {
  const char* name;
  void (*set)(Object* zone, Object* goblin, bool on);
};
void PrintTo(const SilenceCase& c, std::ostream* os) {
  *os << c.name;
}

class SilenceTest : public PhysicsTest, public ::testing::WithParamInterface<SilenceCase> {};

TEST_P(SilenceTest, SwitchedOffSidesAreSilentAndReportAgainWhenBack) {
  Object* zone = Zone("Zone", {0, 0});
  Object* goblin = Ball("Goblin", {5, 0});
  // Switched off while the goblin is still at x = 5, so no contact can have begun before it is
  // moved in.
  GetParam().set(zone, goblin, false);
  goblin->transform.SetPosition({0, 0, 0});
  Frames(5);
  EXPECT_TRUE(Hits(zone).empty());
  // The goblin already stands inside and does not move again. The report has to come from the
  // switch alone, and only once.
  GetParam().set(zone, goblin, true);
  Frames(3);
  EXPECT_EQ(Hits(zone), Names{"Goblin"});
}

// The cases cover both sides of the pair, and on the goblin's side also each level: collider, body
// and whole object.
INSTANTIATE_TEST_SUITE_P(
    Physics, SilenceTest,
    ::testing::Values(
        SilenceCase{
            "OtherColliderDisabled",
            [](Object*, Object* g, bool on) { g->GetComponent<Collider2D>()->SetEnabled(on); }},
        SilenceCase{
            "TriggerDisabled",
            [](Object* z, Object*, bool on) { z->GetComponent<Collider2D>()->SetEnabled(on); }},
        SilenceCase{
            "OtherNotSimulated",
            [](Object*, Object* g, bool on) { g->GetComponent<Rigidbody2D>()->SetSimulated(on); }},
        SilenceCase{
            "OtherRigidbodyDisabled",
            [](Object*, Object* g, bool on) { g->GetComponent<Rigidbody2D>()->SetEnabled(on); }},
        SilenceCase{"OtherInactive", [](Object*, Object* g, bool on) { g->SetActive(on); }},
        SilenceCase{"TriggerInactive", [](Object* z, Object*, bool on) { z->SetActive(on); }}),
    [](const auto& info) { return std::string(info.param.name); });

// Grows its object's circle every physics step, as an explosion does.
class Grower : public engine::Component {
 public:
  float perStep = 0.1f;

 protected:
  // The circle may be missing, as in the test's first frame, or disabled. It grows only while
  // enabled, so its starting size lasts until it is switched on.
  void PhysicsStep() override {
    auto* c = GetComponent<CircleCollider2D>();
    if (c && c->Enabled()) c->SetRadius(c->Radius() + perStep);
  }
};

TEST_F(PhysicsTest, GrowingTriggerCircleReportsEachObjectOnce) {
  Object* blast = world.CreateObject("Blast");
  blast->AddComponent<Grower>();
  blast->AddComponent<TriggerRecorder>();
  Ball("Near", {1, 0});
  Ball("Middle", {0, -2});
  Ball("Far", {-2.1f, 2.1f});
  // This frame runs before the circle exists, so the collider is added to an object that is
  // already live in the world.
  Frames(1);

  auto* c = blast->AddComponent<CircleCollider2D>();
  c->SetRadius(0.1f);
  c->isTrigger = true;
  c->SetEnabled(false);
  Frames(2);
  EXPECT_TRUE(Hits(blast).empty());
  // Taken while the circle is disabled. The later count may be higher by exactly one, so forty
  // changes of radius must not leave old fixtures behind.
  const int fixtures = physics().FixtureCount();

  c->SetEnabled(true);
  Frames(40);  // radius 4.1
  // The balls have a radius of 0.25, so the circle reaches Near at 0.75, Middle at 1.75 and Far,
  // 2.97 away, at about 2.72: all before 4.1.
  EXPECT_EQ(Sorted(Hits(blast)), (Names{"Far", "Middle", "Near"}));
  // Sorting hid the order of arrival, so the closest ball is checked to be first on the unsorted
  // list.
  EXPECT_EQ(Hits(blast).front(), "Near");
  EXPECT_EQ(physics().FixtureCount(), fixtures + 1);
}

// A pick-up's circle breathes by a hair each frame: its broad-phase box is not refitted for
// every hair, yet a resting ball (whose own box never moves) is met in the frame the circle
// reaches it, and met again after the circle shrank away and came back.
TEST_F(PhysicsTest, ABreathingTriggerMeetsARestingBallWhenItReachesIt) {
  Object* pickup = world.CreateObject("Pickup");
  auto* c = pickup->AddComponent<CircleCollider2D>();
  c->isTrigger = true;
  c->SetRadius(0.9f);
  pickup->AddComponent<TriggerRecorder>();
  Ball("Ball", {1.4f, 0});  // met once the radius is 1.15, beyond the first box's reach
  Frames(2);
  // Changes the radius before every frame and returns the index of the first frame after which a
  // hit is on record, or -1 if there was none. It looks only at whether the list is empty, so old
  // hits would count as well.
  auto breathe = [&](float step, int frames) {
    int metAt = -1;
    for (int i = 0; i < frames; ++i) {
      c->SetRadius(c->Radius() + step);
      Frames(1);
      if (metAt < 0 && !Hits(pickup).empty()) metAt = i;
    }
    return metAt;
  };
  // 0.9 + 0.004 (i + 1) reaches 1.15 at i = 62; the contact is seen in that step or the next.
  const int metAt = breathe(0.004f, 90);
  // The radius is 1.148 at i = 61 and 1.152 at i = 62. The bounds leave a frame for rounding below
  // and one for a later report above.
  EXPECT_GE(metAt, 61);
  EXPECT_LE(metAt, 64);
  EXPECT_EQ(Hits(pickup), Names{"Ball"});
  // Takes the radius from 1.26 back to 0.9, out of the ball's reach, which ends the first contact.
  breathe(-0.004f, 90);
  Hits(pickup).clear();
  breathe(0.004f, 90);
  EXPECT_EQ(Hits(pickup), Names{"Ball"});
}

struct DropCase {
  const char* name;
  // Applied, during the first delivery, to the goblin that has not been reported yet.
  void (*act)(engine::World& w, Object* zone, Object* other);
};
void PrintTo(const DropCase& c, std::ostream* os) {
  *os << c.name;
}

class DropTest : public PhysicsTest, public ::testing::WithParamInterface<DropCase> {};

// Two contacts begin in one step, and the callback of the first removes a side of the second. The
// second is already due by then and must still be dropped.
TEST_P(DropTest, ContactOfASideGoneDuringDeliveryIsDropped) {
  Object* zone = Zone("Zone", {0, 0});
  Object* a = Ball("A", {5, 0});
  Object* b = Ball("B", {-5, 0});
  Frames(1);
  int delivered = 0;  // counted here: the zone itself may be gone
  zone->GetComponent<TriggerRecorder>()->onHit = [&](Collider2D& other) {
    // The order in which the two balls are reported is not assumed: the callback acts on whichever
    // one it is not being told about.
    if (++delivered == 1) GetParam().act(world, zone, &other.object() == a ? b : a);
  };
  // Both enter in the same step.
  a->transform.SetPosition({0.3f, 0, 0});
  // Both are placed between the same two frames. At 0.6 apart with radii of 0.25 they do not touch
  // each other, so the zone is the only thing they meet.
  b->transform.SetPosition({-0.3f, 0, 0});
  // The extra frames give a contact that was only postponed the chance to arrive and raise the
  // count to 2.
  Frames(4);
  EXPECT_EQ(delivered, 1);
}

// The last two cases act on the zone whose own callback is still running, so the delivery has to
// cope with its receiver being disabled or destroyed under it.
INSTANTIATE_TEST_SUITE_P(
    Physics, DropTest,
    ::testing::Values(
        DropCase{"ObjectDestroyed", [](engine::World& w, Object*, Object* o) { w.Destroy(o); }},
        DropCase{"ColliderDestroyed", [](engine::World& w, Object*,
                                         Object* o) { w.Destroy(o->GetComponent<Collider2D>()); }},
        DropCase{"ColliderDisabled",
                 [](engine::World&, Object*, Object* o) {
                   o->GetComponent<Collider2D>()->SetEnabled(false);
                 }},
        DropCase{"ObjectDeactivated",
                 [](engine::World&, Object*, Object* o) { o->SetActive(false); }},
        DropCase{"BodyNotSimulated",
                 [](engine::World&, Object*, Object* o) {
                   o->GetComponent<Rigidbody2D>()->SetSimulated(false);
                 }},
        DropCase{"TriggerDisabled",
                 [](engine::World&, Object* z, Object*) {
                   z->GetComponent<Collider2D>()->SetEnabled(false);
                 }},
        DropCase{"TriggerDestroyed", [](engine::World& w, Object* z, Object*) { w.Destroy(z); }}),
    [](const auto& info) { return std::string(info.param.name); });

// Throws from its trigger callback; the next component must still hear of the contact.
class Thrower : public engine::Component {
 protected:
  void OnTriggerContact(Collider2D&) override { throw std::runtime_error("boom"); }
};

TEST_F(PhysicsTest, ThrowingReceiverDoesNotStopDelivery) {
  Object* zone = Spawn("Zone", {0, 0}, [](Object& o) {
    o.AddComponent<BoxCollider2D>()->isTrigger = true;
    // Added before the recorder so that the exception comes first; the other way round the
    // recorder would have its hit already and prove nothing.
    o.AddComponent<Thrower>();
    o.AddComponent<TriggerRecorder>();
  });
  Ball("Goblin", {0, 0});
  Names errors;
  // Keeps the errors only, copying the text because the sink is handed just a view of it.
  auto previous = engine::Log::SetSink([&](engine::LogLevel level, std::string_view text) {
    if (level == engine::LogLevel::Error) errors.emplace_back(text);
  });
  Frames(2);
  // Restored before the ASSERT below, which can leave the function while the sink would still
  // refer to the local list.
  engine::Log::SetSink(previous);
  EXPECT_EQ(Hits(zone), Names{"Goblin"});
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("boom"), std::string::npos);
  // The log has to name the callback and the object as well as the exception's own text, so that
  // the failing component can be found.
  EXPECT_NE(errors[0].find("OnTriggerContact on 'Zone'"), std::string::npos) << errors[0];
}

}  // namespace
}  // namespace physics_test
