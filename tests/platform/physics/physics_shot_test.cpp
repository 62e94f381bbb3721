// Shots (fast bodies whose colliders are all trigger circles) are moved and swept by the
// physics system itself: they must hear what Box2D would let them hear, in the same frames,
// move as Box2D moves a body, and, being swept, not fly through a thin target between steps.
#include <functional>
#include <string>
#include <vector>

#include "physics_test_world.h"

namespace physics_test {
namespace {

using Hit = std::pair<int, std::string>;  // frame, name of what was met

// A world with a pellet-like body (a trigger circle) that records in which frame it met what;
// `continuous` makes it a shot, otherwise Box2D moves it.
struct Flight {
  engine::World world;
  Object* shot = nullptr;
  std::vector<Hit> hits;
  std::vector<Hit> zoneHits;
  int frame = 0;

  Flight(bool continuous, Vec2 velocity, float drag = 0, float radius = 0.1f) {
    shot = world.CreateObject("Shot");
    auto* rb = shot->AddComponent<Rigidbody2D>();
    rb->continuous = continuous;
    rb->linearDrag = drag;
    rb->mass = 0.02f;
    auto* c = shot->AddComponent<CircleCollider2D>();
    c->radius = radius;
    c->isTrigger = true;
    shot->AddComponent<TriggerRecorder>()->onHit = [this](Collider2D& other) {
      hits.push_back({frame, other.object().Name()});
    };
    rb->SetVelocity(velocity);
  }
  Object* Add(const std::string& name, Vec2 at, const std::function<void(Object&)>& setup) {
    Object* o = world.CreateObject(name);
    o->transform.SetPosition(Vec3(at));
    setup(*o);
    return o;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      ++frame;
      world.RunFrame(1.0f / 60.0f);
    }
  }
};

// The same flights, once as a shot and once moved by Box2D: the same contacts in the same
// frames (both sides of a trigger pair included) and the same path, drag included.
TEST(PhysicsShots, HearAndMoveAsBox2DWouldHaveThem) {
  struct Case {
    const char* name;
    Vec2 velocity;
    float drag;
  };
  for (const Case& c : {Case{"straight", {6, 0}, 0}, Case{"slowed by drag", {9, 0.5f}, 0.8f},
                        Case{"diagonal", {4, 4}, 0}}) {
    SCOPED_TRACE(c.name);
    std::vector<Hit> hits[2], zoneHits[2];
    Vec2 end[2], velocity[2];
    for (int i = 0; i < 2; ++i) {
      Flight f(i == 0, c.velocity, c.drag);
      // A goblin the shot passes through, a wall it passes, and a trigger zone that hears it.
      f.Add("Goblin", {1, 0}, [](Object& o) {
        o.AddComponent<Rigidbody2D>();
        o.AddComponent<CircleCollider2D>()->radius = 0.3f;
      });
      f.Add("Wall", {2.5f, 1}, [](Object& o) {
        o.AddComponent<BoxCollider2D>()->size = {0.5f, 4};
      });
      f.Add("Zone", {1.8f, 0.6f}, [&f, i, &zoneHits](Object& o) {
        auto* box = o.AddComponent<BoxCollider2D>();
        box->size = {0.4f, 0.4f};
        box->isTrigger = true;
        o.AddComponent<TriggerRecorder>()->onHit = [&f, i, &zoneHits](Collider2D& other) {
          zoneHits[i].push_back({f.frame, other.object().Name()});
        };
      });
      f.Frames(45);
      hits[i] = f.hits;
      end[i] = f.shot->transform.Position().xy();
      velocity[i] = f.shot->GetComponent<Rigidbody2D>()->Velocity();
    }
    EXPECT_FALSE(hits[1].empty()) << "the flight meets something";
    EXPECT_EQ(hits[0], hits[1]);
    EXPECT_EQ(zoneHits[0], zoneHits[1]);
    EXPECT_NEAR(end[0].x, end[1].x, 1e-4f);
    EXPECT_NEAR(end[0].y, end[1].y, 1e-4f);
    EXPECT_NEAR(velocity[0].x, velocity[1].x, 1e-4f);
    EXPECT_NEAR(velocity[0].y, velocity[1].y, 1e-4f);
  }
}

// Two units a step past a target a tenth of a unit thick: Box2D's trigger never sees it, the
// shot does, once.
TEST(PhysicsShots, AFastShotMeetsAThinTargetBetweenTwoSteps) {
  for (bool continuous : {true, false}) {
    SCOPED_TRACE(continuous);
    Flight f(continuous, {120, 0}, 0, 0.05f);
    f.Add("Target", {3, 0}, [](Object& o) { o.AddComponent<BoxCollider2D>()->size = {0.1f, 4}; });
    f.Frames(5);
    EXPECT_GT(f.shot->transform.Position().x, 3.5f) << "it flies on";
    EXPECT_EQ(f.hits.size(), continuous ? 1u : 0u);
  }
}

// Shots meet each other by layer, each hearing the other once; a shot put elsewhere by code
// is there, and does not sweep the way it did not fly.
TEST(PhysicsShots, MeetEachOtherAndAreNotSweptAlongAPlacementSetByCode) {
  Flight f(true, {3, 0});
  std::vector<std::string> otherHits;
  Object* other = f.Add("Fireball", {1, 0}, [&otherHits](Object& o) {
    auto* rb = o.AddComponent<Rigidbody2D>();
    rb->continuous = true;
    rb->SetVelocity({-3, 0});
    auto* c = o.AddComponent<CircleCollider2D>();
    c->radius = 0.1f;
    c->isTrigger = true;
    o.AddComponent<TriggerRecorder>()->onHit = [&otherHits](Collider2D& c) {
      otherHits.push_back(c.object().Name());
    };
  });
  f.Frames(20);
  ASSERT_EQ(f.hits.size(), 1u);
  EXPECT_EQ(f.hits[0].second, "Fireball");
  EXPECT_EQ(otherHits, std::vector<std::string>{"Shot"});

  other->GetComponent<Rigidbody2D>()->SetSimulated(false);
  f.Add("Post", {5, 0}, [](Object& o) { o.AddComponent<BoxCollider2D>()->size = {0.2f, 0.2f}; });
  f.hits.clear();
  f.shot->transform.SetPosition({8, 0, 0});  // jumps over the post
  f.Frames(3);
  EXPECT_TRUE(f.hits.empty());
  EXPECT_GT(f.shot->transform.Position().x, 8.0f);
}

}  // namespace
}  // namespace physics_test
