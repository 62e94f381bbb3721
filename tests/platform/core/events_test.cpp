#include <gtest/gtest.h>

#include "platform/core/event.h"
#include "platform/core/world.h"
#include "test_support.h"

namespace {

using engine::Event;

struct Recorder {
  std::vector<std::string>* log;
  std::string name;
  void OnRaise(int v) { log->push_back(name + ":" + std::to_string(v)); }
};

class ListenerComponent : public engine::Component {
 public:
  int calls = 0;
  void OnRaise() { ++calls; }
};

TEST(Event, RaiseCallsListenersInOrderAndDuplicatesTwice) {
  std::vector<std::string> log;
  Recorder a{&log, "a"}, b{&log, "b"};
  Event<int> e;
  e.Add(&a, &Recorder::OnRaise);
  e.Add(&b, &Recorder::OnRaise);
  e.Add(&a, &Recorder::OnRaise);
  e.Raise(1);
  EXPECT_EQ(log, (std::vector<std::string>{"a:1", "b:1", "a:1"}));
  // Removing takes out one entry; removing an absent listener does nothing.
  e.Remove(&a, &Recorder::OnRaise);
  Recorder c{&log, "c"};
  e.Remove(&c, &Recorder::OnRaise);
  log.clear();
  e.Raise(2);
  EXPECT_EQ(log, (std::vector<std::string>{"a:2", "b:2"}));
}

TEST(Event, SnapshotRulesDuringARaise) {
  std::vector<std::string> log;
  Event<> e;
  Recorder late{&log, "late"};
  Event<int> inner;
  inner.Add(&late, &Recorder::OnRaise);

  engine::ListenerId removeMe = 0;
  // First listener adds a new one and removes the third: the new one waits for the next raise,
  // the removed one is not called by this raise.
  e.Add([&] {
    log.push_back("first");
    e.Add([&] { log.push_back("added"); });
    e.Remove(removeMe);
  });
  e.Add([&] { log.push_back("second"); });
  removeMe = e.Add([&] { log.push_back("removed"); });
  e.Raise();
  EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}));
  log.clear();
  e.Raise();
  EXPECT_EQ(log, (std::vector<std::string>{"first", "second", "added"}));
}

TEST(Event, AStepThatRemovesItselfAndAddsItsSuccessorRunsOnlyOnePerRaise) {
  // The chaining pattern of scripted sequences: each step detaches itself and attaches the next.
  struct Chain {
    Event<> finished;
    std::vector<int> steps;
    void Step1() {
      finished.Remove(this, &Chain::Step1);
      steps.push_back(1);
      finished.Add(this, &Chain::Step2);
    }
    void Step2() {
      finished.Remove(this, &Chain::Step2);
      steps.push_back(2);
    }
  } chain;
  chain.finished.Add(&chain, &Chain::Step1);
  chain.finished.Raise();
  EXPECT_EQ(chain.steps, (std::vector<int>{1}));
  chain.finished.Raise();
  EXPECT_EQ(chain.steps, (std::vector<int>{1, 2}));
  chain.finished.Raise();
  EXPECT_EQ(chain.steps, (std::vector<int>{1, 2}));
}

TEST(Event, ListenersOfDestroyedComponentsAreSkipped) {
  engine::World world;
  auto* o = world.CreateObject("Listener");
  auto* c = o->AddComponent<ListenerComponent>();
  Event<> e;
  e.Add(c, &ListenerComponent::OnRaise);
  e.Raise();
  EXPECT_EQ(c->calls, 1);
  world.Destroy(o);
  e.Raise();  // destroyed, not yet freed: already skipped
  EXPECT_EQ(c->calls, 1);
  testing_support::RunFrames(world, 1);
  e.Raise();  // freed: skipped without touching freed memory
  EXPECT_EQ(e.ListenerCount(), 0u);
}

TEST(Event, ListenersOfDisabledComponentsStillRun) {
  engine::World world;
  auto* c = world.CreateObject("Listener")->AddComponent<ListenerComponent>();
  c->SetEnabled(false);
  Event<> e;
  e.Add(c, &ListenerComponent::OnRaise);
  e.Raise();
  EXPECT_EQ(c->calls, 1);
}

TEST(Event, ACopyStartsWithoutListeners) {
  Event<> e;
  int n = 0;
  e.Add([&] { ++n; });
  Event<> copy = e;
  copy.Raise();
  EXPECT_EQ(n, 0);
  EXPECT_EQ(copy.ListenerCount(), 0u);
}

TEST(Event, AnExceptionPropagatesAndLeavesTheEventUsable) {
  Event<> e;
  int n = 0;
  e.Add([] { throw std::runtime_error("boom"); });
  e.Add([&] { ++n; });
  EXPECT_THROW(e.Raise(), std::runtime_error);
  e.Add([&] { n += 10; });  // not inside a raise any more: takes effect now
  EXPECT_THROW(e.Raise(), std::runtime_error);
  EXPECT_EQ(e.ListenerCount(), 3u);
  EXPECT_EQ(n, 0);
}

}  // namespace
