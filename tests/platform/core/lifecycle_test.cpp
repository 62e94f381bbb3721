/*
 * Runs a World frame by frame and compares what its objects and components went through with an
 * exact expected history. Tracer's callbacks go through Trace into the vector g_trace points at,
 * which a TraceScope supplies for one test, while Thrower and StepCounter keep their own counts.
 * Adding, enabling and activating take effect at once and are checked before a frame runs; starts,
 * updates, physics steps and the removal of destroyed objects wait for RunFrames. The expected
 * counts rest on its default frame of 1/60 s.
 */
#include <gtest/gtest.h>

#include "platform/core/reflection.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "test_support.h"

namespace {

using testing_support::LogCapture;
using testing_support::RunFrames;

std::vector<std::string>* g_trace = nullptr;

// Without a TraceScope g_trace is null and the call is dropped, so a test may use Tracer just as a
// plain component. The object's name is read on the spot, so the owner must still be alive even in
// OnDestroy.
void Trace(const engine::Component* c, const char* what) {
  if (g_trace) g_trace->push_back(c->object().Name() + "." + what);
}

class Tracer : public engine::Component {
 protected:
  void Wake() override { Trace(this, "wake"); }
  void OnEnable() override { Trace(this, "enable"); }
  void OnDisable() override { Trace(this, "disable"); }
  void Start() override { Trace(this, "start"); }
  void Update() override { Trace(this, "update"); }
  void LateUpdate() override { Trace(this, "late"); }
  void PhysicsStep() override { Trace(this, "step"); }
  void OnDestroy() override { Trace(this, "destroy"); }
};

class Thrower : public engine::Component {
 public:
  int updates = 0;

 protected:
  void Start() override { throw std::runtime_error("Starting health must be greater than zero"); }
  void Update() override {
    // Counted before the throw, so the abandoned first call is included in the total.
    ++updates;
    if (updates == 1) throw std::logic_error("first update fails");
  }
};

// Declare it before the World: locals are destroyed in reverse order, so callbacks made while the
// world is torn down still find a live vector.
struct TraceScope {
  std::vector<std::string> lines;
  TraceScope() { g_trace = &lines; }
  ~TraceScope() { g_trace = nullptr; }
};

TEST(Lifecycle, OneFrameRunsThePhasesInOrder) {
  TraceScope t;
  engine::World world;
  auto* o = world.CreateObject("A");
  o->AddComponent<Tracer>();
  RunFrames(world, 1);
  world.Destroy(o);
  RunFrames(world, 1);
  // Wake and enable come from AddComponent, start to late from the first frame. The second frame
  // adds no step or update, because the object is already marked destroyed.
  EXPECT_EQ(t.lines, (std::vector<std::string>{"A.wake", "A.enable", "A.start", "A.step",
                                               "A.update", "A.late", "A.disable", "A.destroy"}));
}

TEST(Lifecycle, AllWakesOfABatchComeBeforeAnyStart) {
  TraceScope t;
  engine::World world;
  engine::ObjectTree tree;
  for (const char* n : {"A", "B"}) {
    auto o = std::make_unique<engine::Object>(n);
    o->AddComponent<Tracer>();
    tree.objects.push_back(std::move(o));
  }
  world.Adopt(std::move(tree));
  RunFrames(world, 1);
  ASSERT_GE(t.lines.size(), 6u);
  // Wake and enable stay paired for each object; only the starts wait until the whole batch is
  // awake.
  EXPECT_EQ(
      std::vector<std::string>(t.lines.begin(), t.lines.begin() + 6),
      (std::vector<std::string>{"A.wake", "A.enable", "B.wake", "B.enable", "A.start", "B.start"}));
}

TEST(Lifecycle, DisabledComponentGetsNoFrameCallsButStartsWhenEnabled) {
  TraceScope t;
  engine::World world;
  auto* c = world.CreateObject("A")->AddComponent<Tracer>();
  c->SetEnabled(false);  // woke and enabled at once; now disabled before its start
  // Drops the lines written while adding and disabling, so whatever appears next comes from the
  // frames.
  t.lines.clear();
  RunFrames(world, 2);
  EXPECT_TRUE(t.lines.empty());
  c->SetEnabled(true);
  RunFrames(world, 1);
  // There is no second wake, and the start held back while disabled runs in the first enabled
  // frame.
  EXPECT_EQ(t.lines,
            (std::vector<std::string>{"A.enable", "A.start", "A.step", "A.update", "A.late"}));
}

TEST(Lifecycle, ActivationFollowsTheHierarchy) {
  TraceScope t;
  engine::World world;
  auto* parent = world.CreateObject("P");
  parent->SetActive(false);
  auto* child = world.CreateObject("C", &parent->transform);
  child->AddComponent<Tracer>();
  EXPECT_FALSE(child->ActiveInHierarchy());
  EXPECT_TRUE(t.lines.empty());  // no wake while the parent is inactive
  parent->SetActive(true);
  EXPECT_TRUE(child->ActiveInHierarchy());
  EXPECT_EQ(t.lines, (std::vector<std::string>{"C.wake", "C.enable"}));
  parent->SetActive(false);
  EXPECT_EQ(t.lines.back(), "C.disable");
  // The child's own flag is now off, so the parent's return must not bring it back: the last line
  // stays C.disable.
  child->SetActive(false);
  parent->SetActive(true);
  EXPECT_FALSE(child->ActiveInHierarchy());
  EXPECT_EQ(t.lines.back(), "C.disable");
}

TEST(Lifecycle, DestructionIsDeferredAndWeakReferencesReadNullAfterIt) {
  engine::World world;
  auto* o = world.CreateObject("Doomed");
  auto* c = o->AddComponent<Tracer>();
  auto* child = world.CreateObject("Child", &o->transform);
  engine::Ref<engine::Object> ref(o), childRef(child);
  engine::Ref<Tracer> compRef(c);
  world.Destroy(o);
  // The mark reaches the children at once, but the memory lasts until the frame ends. After
  // RunFrames the raw pointers dangle and only the Refs may be read.
  EXPECT_TRUE(o->IsDestroyed());
  EXPECT_TRUE(child->IsDestroyed());
  EXPECT_EQ(ref.get(), o);  // still there until the end of the frame
  RunFrames(world, 1);
  EXPECT_FALSE(ref);
  EXPECT_FALSE(childRef);
  EXPECT_FALSE(compRef);
  EXPECT_EQ(world.ObjectCount(), 0u);
}

TEST(Lifecycle, DestroyAfterADelayRunsOnScaledTime) {
  engine::World world;
  auto* o = world.CreateObject("Decal");
  engine::Ref<engine::Object> ref(o);
  world.Destroy(o, 0.5f);
  // Half speed makes the 0.5 s delay last 60 frames. The checks sit at 59 and 61 frames, so
  // rounding at the exact boundary cannot decide the result.
  engine::Time::SetTimeScale(0.5f);
  RunFrames(world, 59);  // 0.49 s of game time
  EXPECT_TRUE(ref);
  RunFrames(world, 2);
  EXPECT_FALSE(ref);
}

TEST(Lifecycle, ExceptionsAreLoggedAndOnlyThatCallIsAbandoned) {
  LogCapture log;
  engine::World world;
  auto* o = world.CreateObject("Hero");
  auto* thrower = o->AddComponent<Thrower>();
  RunFrames(world, 3);
  EXPECT_EQ(thrower->updates, 3);
  // One error is from Start and one from the first Update; the failed Start does not keep the
  // updates from running.
  EXPECT_EQ(log.Errors(), 2);
  EXPECT_TRUE(log.Has("[error] Starting health must be greater than zero"));
  EXPECT_TRUE(log.Has("first update fails"));
  EXPECT_TRUE(log.Has("on 'Hero'"));
}

TEST(Lifecycle, FindByTagSeesOnlyActiveLiveObjects) {
  engine::World world;
  auto* a = world.CreateObject("A");
  auto* b = world.CreateObject("B");
  auto* c = world.CreateObject("C");
  for (auto* o : {a, b, c}) o->SetTag("Enemy");
  b->SetActive(false);
  world.Destroy(c);
  // No frame has run since Destroy, so c still exists in memory and is skipped for its mark, b for
  // being inactive.
  EXPECT_EQ(world.FindAllWithTag("Enemy"), (std::vector<engine::Object*>{a}));
  std::vector<engine::Object*> kept{c, b};  // a list the caller keeps is emptied first
  world.FindAllWithTag("Enemy", &kept);
  EXPECT_EQ(kept, (std::vector<engine::Object*>{a}));
  EXPECT_EQ(world.CountWithTag("Enemy"), 1u);
  EXPECT_EQ(world.FindWithTag("Enemy"), a);
  // The new tag begins with the old one, so a match on the prefix alone would fail here.
  a->SetTag("EnemyBody");
  EXPECT_EQ(world.FindWithTag("Enemy"), nullptr);
}

// Physics steps: 60 per real second, each 1/60 s times the time scale, none at scale 0.
class StepCounter : public engine::Component {
 public:
  int steps = 0;
  float lastLength = 0;

 protected:
  void PhysicsStep() override {
    ++steps;
    lastLength = engine::Time::PhysicsStepLength();
  }
};

TEST(Lifecycle, PhysicsStepsFollowRealTimeAndTheTimeScale) {
  engine::World world;
  auto* c = world.CreateObject("S")->AddComponent<StepCounter>();
  RunFrames(world, 60);
  EXPECT_EQ(c->steps, 60);
  EXPECT_FLOAT_EQ(c->lastLength, 1.0f / 60.0f);
  engine::Time::SetTimeScale(0.2f);
  RunFrames(world, 30);
  EXPECT_EQ(c->steps, 90);  // slow motion steps as often, each shorter
  EXPECT_FLOAT_EQ(c->lastLength, 0.2f / 60.0f);
  engine::Time::SetTimeScale(0);
  RunFrames(world, 30);
  EXPECT_EQ(c->steps, 90);
  engine::Time::SetTimeScale(1);
  RunFrames(world, 10, 1.0f / 30.0f);  // 30 fps: two steps a frame
  // Ten frames of 1/30 s hold 20 steps, 90 + 20 = 110, so the time spent at scale 0 is not made up
  // afterwards.
  EXPECT_EQ(c->steps, 110);
  RunFrames(world, 1, 5.0f);  // a stall is clamped to 0.1 s: six steps, not 300
  EXPECT_EQ(c->steps, 116);
}

}  // namespace
