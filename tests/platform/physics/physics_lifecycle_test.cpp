// Bodies and fixtures over the objects' lives: data, compound bodies, run-time changes of who
// owns a collider, and clean removal.
#include <cmath>

#include "physics_test_world.h"
#include "platform/core/log.h"
#include "platform/data/loader.h"

namespace physics_test {
namespace {

// The loader fills a tree that stands outside the world. Bodies and owners are checked after
// Adopt, with the objects found again by path, because the tree has been moved from.
TEST_F(PhysicsTest, SceneDataSetsBodiesAndColliders) {
  engine::ObjectTree tree;
  std::string error;
  ASSERT_TRUE(engine::LoadSceneFile(WB_FIXTURE_DIR "/physics/scenes/PhysicsArena.scene.json", &tree,
                                    &error))
      << error;
  world.Adopt(std::move(tree));
  Object* goblin = world.FindByPath("Goblin");
  Object* hitbox = world.FindByPath("Goblin/Hitbox");
  Object* wall = world.FindByPath("Wall");
  auto* rb = goblin->GetComponent<Rigidbody2D>();
  EXPECT_EQ(rb->bodyType, BodyType::Kinematic);
  EXPECT_FLOAT_EQ(rb->mass, 3);
  EXPECT_FLOAT_EQ(rb->linearDrag, 0.5f);
  EXPECT_TRUE(rb->fixedRotation);
  EXPECT_TRUE(rb->continuous);
  auto* body = goblin->GetComponent<CircleCollider2D>();
  EXPECT_FLOAT_EQ(body->Radius(), 0.4f);
  EXPECT_EQ(body->offset, Vec2(0, 0.1f));
  EXPECT_EQ(body->layer, "Goblins");
  EXPECT_TRUE(hitbox->GetComponent<Collider2D>()->isTrigger);
  EXPECT_EQ(wall->GetComponent<BoxCollider2D>()->size, Vec2(10, 1));
  EXPECT_FLOAT_EQ(wall->GetComponent<Collider2D>()->bounciness, 0.25f);

  EXPECT_EQ(body->AttachedRigidbody(), rb);
  EXPECT_EQ(hitbox->GetComponent<Collider2D>()->AttachedRigidbody(), rb) << "compound body";
  EXPECT_EQ(wall->GetComponent<Collider2D>()->AttachedRigidbody(), nullptr);
  // The goblin's own circle and its child's hitbox share one body, and the wall has a second to
  // itself: two bodies, three fixtures.
  EXPECT_EQ(physics().BodyCount(), 2);
  EXPECT_EQ(physics().FixtureCount(), 3);

  // A kinematic body moves by its velocity and carries its child collider along (into a
  // dynamic body: Box2D makes no contacts between kinematic and static bodies).
  Ball("Rock", {1, -2});
  // 60 units a second is one unit per frame of 1/60 s, so three frames carry the goblin and its
  // hitbox three units down, towards the rock.
  rb->SetVelocity({0, -60});
  // The recorder sits on the hitbox and not on the goblin, because a contact is told to the object
  // that holds the trigger.
  hitbox->AddComponent<TriggerRecorder>();
  Frames(3);
  EXPECT_EQ(Hits(hitbox), std::vector<std::string>{"Rock"});
}

TEST_F(PhysicsTest, UnknownBodyTypeNamesFileFieldAndChoices) {
  engine::ObjectTree tree;
  std::string error;
  EXPECT_FALSE(engine::LoadSceneFile(WB_FIXTURE_DIR "/physics/scenes/BadBodyType.scene.json", &tree,
                                     &error));
  // The message has to carry all four pieces: the file, the field, the rejected value and the
  // values that would be accepted.
  for (const char* piece :
       {"BadBodyType.scene.json", "'bodyType'", "\"Floating\"", "Dynamic, Kinematic, Static"})
    EXPECT_NE(error.find(piece), std::string::npos) << piece << " missing in: " << error;
}

TEST_F(PhysicsTest, DestroyedObjectsLeaveNoBodiesFixturesOrContacts) {
  Zone("Zone", {0, 0});
  Object* hero = Ball("Hero", {0, 0});
  Object* reach = world.CreateObject("Reach", &hero->transform);
  reach->AddComponent<CircleCollider2D>()->isTrigger = true;
  Object* blast = world.CreateObject("Blast");
  blast->AddComponent<CircleCollider2D>()->radius = 3;
  Frames(2);
  // Zone and Blast have no Rigidbody2D and get a body each, and Hero has the third. Reach hangs on
  // Hero's body, so there is one fixture more than there are bodies.
  EXPECT_EQ(physics().BodyCount(), 3);
  EXPECT_EQ(physics().FixtureCount(), 4);
  // Without live contacts at this point, the zero expected after the removal would prove nothing.
  EXPECT_GT(physics().ContactCount(), 0);

  // The loop walks the world's own list, so it needs Destroy to leave that list alone while it
  // runs; the objects are counted as gone after the next frame. Reach gets a call of its own
  // besides being Hero's child.
  for (const auto& o : world.Objects()) world.Destroy(o.get());
  Frames(1);
  EXPECT_EQ(world.ObjectCount(), 0u);
  EXPECT_EQ(physics().BodyCount(), 0);
  EXPECT_EQ(physics().FixtureCount(), 0);
  EXPECT_EQ(physics().ContactCount(), 0);
}

TEST_F(PhysicsTest, CollidersOutliveTheirRigidbodyOnOwnStaticBodies) {
  Object* hero = Ball("Hero", {0, 0});
  Object* reach = world.CreateObject("Reach", &hero->transform);
  reach->transform.SetLocalPosition({1, 0, 0});
  auto* reachCollider = reach->AddComponent<CircleCollider2D>();
  reachCollider->radius = 0.2f;
  auto* rb = hero->GetComponent<Rigidbody2D>();
  rb->SetVelocity({6, 0});
  // The velocity was set just before, so a body that outlived its component would show up as
  // movement in the two frames that follow. The pointer rb is not used again.
  world.Destroy(rb);
  Frames(2);
  EXPECT_EQ(hero->GetComponent<Rigidbody2D>(), nullptr);
  EXPECT_EQ(hero->GetComponent<Collider2D>()->AttachedRigidbody(), nullptr);
  EXPECT_EQ(reachCollider->AttachedRigidbody(), nullptr);
  // Hero's circle and Reach's circle no longer share a body; each now has its own.
  EXPECT_EQ(physics().BodyCount(), 2);
  EXPECT_FLOAT_EQ(hero->transform.Position().x, 0) << "nothing moves it any more";

  // Own bodies follow their objects (seen by a dynamic sensor: static bodies meet no static).
  Object* zone = Spawn("Zone", {10, 0}, [](Object& o) {
    o.AddComponent<Rigidbody2D>();
    auto* box = o.AddComponent<BoxCollider2D>();
    box->size = {0.5f, 0.5f};
    box->isTrigger = true;
    o.AddComponent<TriggerRecorder>();
  });
  // Reach sits one unit to the right of Hero and lands at x = 10, inside the box that spans 9.75
  // to 10.25. Hero's circle ends at 9.25 and stays outside, so Reach is the only name expected.
  hero->transform.SetPosition({9, 0, 0});
  Frames(2);
  EXPECT_EQ(Hits(zone), std::vector<std::string>{"Reach"});
}

// Ownership changes as soon as the component is added: the counts and owners are read with no
// frame in between.
TEST_F(PhysicsTest, RigidbodyAddedAtRunTimeTakesOverTheCollidersBelowIt) {
  Object* crate = Spawn("Crate", {0, 0}, [](Object& o) { o.AddComponent<BoxCollider2D>(); });
  Object* lid = world.CreateObject("Lid", &crate->transform);
  lid->AddComponent<CircleCollider2D>();
  EXPECT_EQ(physics().BodyCount(), 2);

  auto* rb = crate->AddComponent<Rigidbody2D>();
  EXPECT_EQ(physics().BodyCount(), 1);
  EXPECT_EQ(crate->GetComponent<Collider2D>()->AttachedRigidbody(), rb);
  EXPECT_EQ(lid->GetComponent<Collider2D>()->AttachedRigidbody(), rb);
  // An impulse of 6 on the default mass gives 6 units a second, which is 0.1 units in one frame.
  rb->AddImpulse({6, 0});  // its own mass, not the colliders' area
  Frames(1);
  EXPECT_NEAR(crate->transform.Position().x, 0.1f, 1e-3f);
}

TEST_F(PhysicsTest, ReparentedColliderMovesToTheNewBody) {
  Object* a = Ball("A", {0, 0});
  Object* b = Ball("B", {5, 0});
  Object* hat = world.CreateObject("Hat", &a->transform);
  auto* c = hat->AddComponent<CircleCollider2D>();
  c->radius = 0.1f;
  Frames(1);
  // The collider component stays the same through both changes of parent. A frame runs after each
  // one before its owner is asked for.
  hat->transform.SetParent(&b->transform, false);
  Frames(1);
  EXPECT_EQ(c->AttachedRigidbody(), b->GetComponent<Rigidbody2D>());
  hat->transform.SetParent(nullptr);
  Frames(1);
  EXPECT_EQ(c->AttachedRigidbody(), nullptr);
  // A and B keep their bodies, and the hat, now without a parent, has the third.
  EXPECT_EQ(physics().BodyCount(), 3);
}

// The setup is a plain function pointer, so the lambdas below cannot capture anything. The warning
// is a fragment that the logged text must contain.
struct BadValueCase {
  const char* name;
  void (*setup)(Object& o);
  const char* warning;
};
// GoogleTest finds this overload by the type of the case and prints the name instead of the
// struct's raw bytes.
void PrintTo(const BadValueCase& c, std::ostream* os) {
  *os << c.name;
}

class BadValueTest : public PhysicsTest, public ::testing::WithParamInterface<BadValueCase> {};

// Box2D divides by the area and the mass: such values must not reach it.
TEST_P(BadValueTest, WarnsNamingTheObjectAndStillMoves) {
  std::vector<std::string> warnings;
  // The sink goes in before Spawn so that warnings raised while the body is being made are counted
  // as well.
  auto previous = engine::Log::SetSink([&](engine::LogLevel level, std::string_view text) {
    if (level == engine::LogLevel::Warning) warnings.emplace_back(text);
  });
  Object* o = Spawn("Odd", {0, 0}, GetParam().setup);
  auto* rb = o->GetComponent<Rigidbody2D>();
  rb->AddImpulse({6, 0});
  Frames(1);
  // The sink refers to a local vector, so the old one has to be back before the function ends, and
  // before the ASSERTs below, which can leave early.
  engine::Log::SetSink(previous);
  Vec2 p = o->transform.Position().xy();
  ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
  // A mass of 0 counts as 1: the impulse of 6 then gives 6 units a second and 0.1 units in the
  // frame. The field itself keeps the bad value, hence the test on rb->mass.
  EXPECT_NEAR(p.x, rb->mass > 0 ? 0.1f / rb->mass : 0.1f, 1e-3f);
  // Spawning, pushing and stepping the odd object together give one warning, not one for each use
  // of the bad value.
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("'Odd'"), std::string::npos) << warnings[0];
  EXPECT_NE(warnings[0].find(GetParam().warning), std::string::npos) << warnings[0];
}

INSTANTIATE_TEST_SUITE_P(
    Physics, BadValueTest,
    ::testing::Values(BadValueCase{"FlatBox",
                                   [](Object& o) {
                                     o.AddComponent<Rigidbody2D>();
                                     // A width of zero leaves the box without any area, although
                                     // its height is valid.
                                     o.AddComponent<BoxCollider2D>()->size = {0, 1};
                                   },
                                   "size"},
                      BadValueCase{"NegativeRadius",
                                   [](Object& o) {
                                     o.AddComponent<Rigidbody2D>();
                                     o.AddComponent<CircleCollider2D>()->radius = -0.5f;
                                   },
                                   "radius"},
                      BadValueCase{"NoMass",
                                   [](Object& o) {
                                     o.AddComponent<Rigidbody2D>()->mass = 0;
                                     o.AddComponent<CircleCollider2D>();
                                   },
                                   "mass"}),
    [](const auto& info) { return std::string(info.param.name); });

// Debian's Box2D keeps its assertions: each of these used to abort the game.
TEST_F(PhysicsTest, ValuesBox2DWouldAbortOnNeverReachIt) {
  auto previous = engine::Log::SetSink([](engine::LogLevel, std::string_view) {});
  // A tiny circle far from the body's origin: its inertia about the centre rounds to nothing.
  Object* o = Spawn("Pin", {0, 0}, [](Object& o) {
    o.AddComponent<Rigidbody2D>();
    auto* c = o.AddComponent<CircleCollider2D>();
    c->radius = 0.001f;
    c->offset = {3, 0};
  });
  auto* rb = o->GetComponent<Rigidbody2D>();
  rb->SetVelocity({6, 0});
  Frames(1);
  rb->fixedRotation = true;
  // The radius drops to zero while the body is moving. The second frame must still add its 0.1,
  // which makes 0.2.
  o->GetComponent<CircleCollider2D>()->SetRadius(0);
  Frames(1);
  EXPECT_NEAR(o->transform.Position().x, 0.2f, 1e-3f);

  // Not-a-number from code: dropped, and the transform goes back to the body.
  rb->SetVelocity({NAN, 1});
  rb->AddImpulse({INFINITY, 0});
  o->transform.SetPosition({NAN, 0, 0});
  Frames(1);
  // The third frame adds 0.1 from the last good position, 0.2, so neither the impulse nor the
  // placement left a trace.
  EXPECT_NEAR(o->transform.Position().x, 0.3f, 1e-3f);
  // A vector with one bad component is refused as a whole: the finite 1 for y is not taken either.
  EXPECT_EQ(rb->Velocity(), Vec2(6, 0));

  Object* wall = Spawn("Wall", {NAN, 0}, [](Object& o) { o.AddComponent<BoxCollider2D>(); });
  wall->transform.SetPosition({INFINITY, 0, 0});
  Frames(1);
  engine::Log::SetSink(previous);
  // The wall is counted although it was never given a finite position: one body for it and one for
  // the pin.
  EXPECT_EQ(physics().BodyCount(), 2);
}

}  // namespace
}  // namespace physics_test
