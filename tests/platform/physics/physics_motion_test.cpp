// Motion: impulses, units, time scale, placements set by code, values set before a body exists.
#include <cmath>

#include "physics_test_world.h"
#include "platform/core/time.h"
#include "platform/data/assets.h"
#include "platform/data/loader.h"

namespace physics_test {
namespace {

// Allowed error in units, units per second or degrees. One frame at 6 units a second covers 0.1, a
// hundred times as much.
constexpr float kTol = 1e-3f;

// Checks each axis by itself, so a failure shows which one is off. It is reported at these lines
// and not at the caller's.
void ExpectNear(Vec2 actual, Vec2 expected, float tol = kTol) {
  EXPECT_NEAR(actual.x, expected.x, tol);
  EXPECT_NEAR(actual.y, expected.y, tol);
}

// The rotation is in degrees. A local impulse is given in the object's own frame, while the
// expected velocity is always in the world's.
struct ImpulseCase {
  const char* name;
  float rotation;
  float mass;
  Vec2 impulse;
  bool local;
  bool beforeBodyExists;
  Vec2 expectedVelocity;
};
void PrintTo(const ImpulseCase& c, std::ostream* os) {
  *os << c.name;
}

class ImpulseTest : public PhysicsTest, public ::testing::WithParamInterface<ImpulseCase> {};

// The impulse is given either before Adopt, when there is no body yet, or after it, and both must
// end in the same velocity.
TEST_P(ImpulseTest, VelocityIsImpulseOverOwnMassInTheRightFrame) {
  const ImpulseCase& c = GetParam();
  engine::ObjectTree tree;
  tree.objects.push_back(std::make_unique<Object>("Hero"));
  Object* hero = tree.objects.back().get();
  hero->transform.SetRotation(c.rotation);
  auto* rb = hero->AddComponent<Rigidbody2D>();
  rb->mass = c.mass;
  hero->AddComponent<CircleCollider2D>()->radius = 0.5f;  // density 1: its own mass would be 0.785
  auto push = [&] { c.local ? rb->AddRelativeImpulse(c.impulse) : rb->AddImpulse(c.impulse); };
  if (c.beforeBodyExists) push();
  world.Adopt(std::move(tree));
  if (!c.beforeBodyExists) push();

  // Read once before any frame has run and again after one: the impulse shows at once, and the
  // step neither loses it nor applies it twice.
  ExpectNear(rb->Velocity(), c.expectedVelocity);
  Frames(1);
  ExpectNear(rb->Velocity(), c.expectedVelocity);
  ExpectNear(hero->transform.Position().xy(), c.expectedVelocity / 60.0f);
  EXPECT_NEAR(hero->transform.Rotation(), c.rotation, kTol)
      << "an impulse at the centre does not turn";
}

INSTANTIATE_TEST_SUITE_P(
    Physics, ImpulseTest,
    ::testing::Values(
        ImpulseCase{"LocalUnrotated", 0, 1, {-60, 0}, true, false, {-60, 0}},
        ImpulseCase{"LocalFacingUp", 90, 1, {-60, 0}, true, false, {0, -60}},
        ImpulseCase{"LocalSideways", 90, 1, {0, 10}, true, false, {-10, 0}},
        ImpulseCase{"LocalDiagonalHeavy", 45, 2, {-60, 0}, true, false, {-21.2132f, -21.2132f}},
        ImpulseCase{"WorldIgnoresFacing", 90, 1, {-60, 0}, false, false, {-60, 0}},
        ImpulseCase{"WorldHeavy", 30, 4, {0, 20}, false, false, {0, 5}},
        ImpulseCase{"LocalBeforeBody", 180, 1, {-60, 0}, true, true, {60, 0}},
        ImpulseCase{"WorldBeforeBody", 0, 2, {6, 8}, false, true, {3, 4}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, AngularVelocityIsDegreesPerSecond) {
  Object* o = Ball("Spinner", {0, 0});
  auto* rb = o->GetComponent<Rigidbody2D>();
  // Box2D itself counts in radians, so the value is converted on the way in and back on the way
  // out. Ball sets the angular drag to zero, which keeps the speed at 90.
  rb->SetAngularVelocity(90);
  EXPECT_NEAR(rb->AngularVelocity(), 90, kTol);
  Frames(60);
  EXPECT_NEAR(rb->AngularVelocity(), 90, kTol);
  // Sixty frames make one second and so a quarter turn. The tolerance is wider because rounding
  // adds up over the steps.
  EXPECT_NEAR(o->transform.Rotation(), 90, 0.05f);
  // Counter-clockwise: the facing turned from +x to +y.
  ExpectNear(o->transform.Right(), {0, 1}, 1e-3f);
}

TEST_F(PhysicsTest, StepsFollowTheTimeScaleAndStopAtZero) {
  Object* o = Ball("Goblin", {0, 0});
  auto* rb = o->GetComponent<Rigidbody2D>();
  rb->SetVelocity({6, 0});
  Frames(1);
  EXPECT_NEAR(o->transform.Position().x, 0.1f, kTol);

  engine::Time::SetTimeScale(0.5f);
  // At half scale each frame advances 1/120 s, or 0.05 units at speed 6, so two frames go from 0.1
  // to 0.2.
  Frames(2);
  EXPECT_NEAR(o->transform.Position().x, 0.2f, kTol) << "each step lasts half as long";
  ExpectNear(rb->Velocity(), {6, 0});  // still units per second

  engine::Time::SetTimeScale(0);
  Frames(5);
  EXPECT_NEAR(o->transform.Position().x, 0.2f, kTol) << "no steps at time scale 0";

  // The scale is static and would outlive this world, so the test has to leave it at 1 for those
  // that follow.
  engine::Time::SetTimeScale(1);
  Frames(1);
  EXPECT_NEAR(o->transform.Position().x, 0.3f, kTol);
}

TEST_F(PhysicsTest, PlacementSetByCodeMovesTheBody) {
  Object* o = Ball("Goblin", {0, 0});
  auto* rb = o->GetComponent<Rigidbody2D>();
  rb->SetVelocity({3, 0});
  Frames(1);
  EXPECT_NEAR(o->transform.Position().x, 0.05f, kTol);

  o->transform.SetPosition({10, 5, 2});
  o->transform.SetRotation(90);
  Frames(1);
  // One frame at 3 units a second adds 0.05 to the new place. The velocity belongs to the world's
  // frame, so the turn by 90 degrees does not bend it towards y.
  ExpectNear(o->transform.Position().xy(), {10.05f, 5});
  EXPECT_FLOAT_EQ(o->transform.Position().z, 2) << "depth is the transform's own";
  EXPECT_NEAR(o->transform.Rotation(), 90, kTol) << "the body took the new rotation";
  ExpectNear(rb->Velocity(), {3, 0});

  // A zone where code put the body sees it there.
  Object* zone = Zone("Zone", {20, 5});
  o->transform.SetPosition({20, 5, 0});
  // The ball drifts only 0.1 in these two frames, so it is still well inside the two-unit box.
  Frames(2);
  EXPECT_EQ(Hits(zone), std::vector<std::string>{"Goblin"});
}

TEST_F(PhysicsTest, ChildBodyFollowsAParentMovedByCode) {
  Object* parent = world.CreateObject("Squad");
  parent->transform.SetPosition({1, 0, 0});
  Object* child = world.CreateObject("Goblin", &parent->transform);
  child->transform.SetLocalPosition({1, 0, 0});
  child->AddComponent<Rigidbody2D>();
  child->AddComponent<CircleCollider2D>();
  Frames(1);
  ExpectNear(child->transform.Position().xy(), {2, 0});
  // Only the parent is moved here. Its turn takes the child's local (1, 0) to (0, 1), and added to
  // (5, 5) that gives (5, 6), for the transform and the body alike.
  parent->transform.SetPosition({5, 5, 0});
  parent->transform.SetRotation(90);
  Frames(1);
  ExpectNear(child->transform.Position().xy(), {5, 6});
  ExpectNear(child->GetComponent<Rigidbody2D>()->Position(), {5, 6});
}

// Sets the velocity of its object's body while being woken, before the body is made.
class EarlyLauncher : public engine::Component {
 protected:
  // The component has to keep the value until there is a body to give it to. The result of
  // GetComponent is used unchecked, so the object must have a Rigidbody2D.
  void Wake() override { GetComponent<Rigidbody2D>()->SetVelocity({0, 6}); }
  void OnEnable() override { GetComponent<Rigidbody2D>()->SetAngularVelocity(30); }
};

TEST_F(PhysicsTest, ValuesSetBeforeTheBodyExistsAreKept) {
  Object* o = Spawn("Projectile", {0, 0}, [](Object& o) {
    o.AddComponent<EarlyLauncher>();  // woken before the Rigidbody2D after it
    o.AddComponent<Rigidbody2D>()->angularDrag = 0;
    o.AddComponent<CircleCollider2D>()->isTrigger = true;
  });
  auto* rb = o->GetComponent<Rigidbody2D>();
  // No frame has run yet: the velocity set during Wake must already be readable as soon as the
  // object is adopted.
  ExpectNear(rb->Velocity(), {0, 6});
  EXPECT_NEAR(rb->AngularVelocity(), 30, kTol);
  Frames(1);
  ExpectNear(o->transform.Position().xy(), {0, 0.1f});
  // 30 degrees a second for 1/60 s is half a degree; the angular drag is zero so that nothing is
  // taken off it.
  EXPECT_NEAR(o->transform.Rotation(), 0.5f, kTol);
}

TEST_F(PhysicsTest, VelocitySetOnAFreshTemplateCopyTakesEffect) {
  // The root has to be known before the template is asked for by name, since its file is looked up
  // there.
  engine::Assets::AddRoot(WB_FIXTURE_DIR "/physics");
  const engine::Template& t = engine::Templates::Get("PhysicsPellet");
  Object* pellet = engine::Instantiate(t, Vec3(1, 2, 0), 90.0f);
  auto* rb = pellet->GetComponent<Rigidbody2D>();
  ASSERT_NE(rb, nullptr);
  EXPECT_FLOAT_EQ(rb->mass, 0.5f);
  EXPECT_TRUE(rb->continuous);
  rb->AddRelativeImpulse({3, 0});  // mass 0.5: 6 units per second along the facing (+y)
  Frames(1);
  ExpectNear(pellet->transform.Position().xy(), {1, 2.1f});
  // Templates and roots are static and shared with other tests, so both are put back once the
  // pellet has been checked.
  engine::Templates::Clear();
  engine::Assets::ResetRoots();
}

TEST_F(PhysicsTest, NonSimulatedBodyStandsStillAndResumes) {
  Object* o = Ball("Goblin", {0, 0});
  auto* rb = o->GetComponent<Rigidbody2D>();
  rb->SetVelocity({6, 0});
  rb->SetSimulated(false);
  Frames(3);
  // Switching the simulation off stops the motion but does not clear the velocity: the first frame
  // after it is back covers the full 0.1.
  EXPECT_FLOAT_EQ(o->transform.Position().x, 0);
  rb->SetSimulated(true);
  Frames(1);
  EXPECT_NEAR(o->transform.Position().x, 0.1f, kTol);
}

TEST_F(PhysicsTest, TuningChangedAtRunTimeApplies) {
  Object* o = Ball("Goblin", {0, 0});
  auto* rb = o->GetComponent<Rigidbody2D>();
  rb->SetVelocity({6, 0});
  // The type is a plain field without a setter; the change is picked up at the next step.
  rb->bodyType = BodyType::Static;
  Frames(1);
  EXPECT_FLOAT_EQ(o->transform.Position().x, 0) << "a static body does not move";

  rb->bodyType = BodyType::Kinematic;
  // The velocity is set again because Box2D zeroes it when a body becomes static.
  rb->SetVelocity({6, 0});
  Frames(1);
  EXPECT_NEAR(o->transform.Position().x, 0.1f, kTol);

  // Fields changed since the last step apply before a call that needs them.
  rb->bodyType = BodyType::Dynamic;
  rb->mass = 3;
  // Clears the 6 left over from the kinematic part. The impulse of 6 on a mass of 3 then gives
  // exactly 2, read without a step in between.
  rb->SetVelocity({});
  rb->AddImpulse({6, 0});
  ExpectNear(rb->Velocity(), {2, 0});
}

// Continuous collision runs while a solid body asks for it: a fast one then stops at a thin
// wall that an unswept body of the same speed passes through between two steps.
TEST(PhysicsSweep, AFastContinuousBodyStopsAtAThinWall) {
  // Each pass builds its own world, so the solid shot of the first pass cannot affect the second.
  for (bool continuous : {true, false}) {
    SCOPED_TRACE(continuous);
    engine::World w;
    Object* wall = w.CreateObject("Wall");
    wall->transform.SetPosition({2, 0, 0});
    // The wall spans 1.95 to 2.05 in x, a twentieth of what the shot covers in one step.
    wall->AddComponent<BoxCollider2D>()->size = {0.1f, 4};
    Object* shot = w.CreateObject("Shot");
    auto* rb = shot->AddComponent<Rigidbody2D>();
    rb->continuous = continuous;
    shot->AddComponent<CircleCollider2D>()->radius = 0.05f;
    rb->SetVelocity({120, 0});  // two units a step
    for (int i = 0; i < 5; ++i) w.RunFrame(1.0f / 60.0f);
    if (continuous)
      EXPECT_LT(shot->transform.Position().x, 2.0f);
    else
      EXPECT_GT(shot->transform.Position().x, 2.0f);
  }
}

}  // namespace
}  // namespace physics_test
