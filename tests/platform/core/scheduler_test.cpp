/*
 * Exercises the two ways a component puts work off: calls delayed by name and coroutine routines.
 * Mortal restarts a named delayed call and Waiter logs each stage of a routine, while the tests
 * advance the world and look at the result just before and just after the due time. Both kinds of
 * wait run on scaled time, so the frame counts follow from the delay divided by the time scale.
 */
#include <gtest/gtest.h>

#include "platform/core/reflection.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "test_support.h"

namespace {

using testing_support::LogCapture;
using testing_support::RunFrames;

class Mortal : public engine::Component {
 public:
  bool invincible = false;
  int becameMortal = 0;
  void BecomeMortal() {
    invincible = false;
    ++becameMortal;
  }
  // Cancelling first keeps a single call pending under the name. Without it the older call would
  // still fire and could end the new window early.
  void MakeInvincibleForSeconds(float s) {
    if (IsInvoking("BecomeMortal")) CancelInvoke("BecomeMortal");
    invincible = true;
    Invoke("BecomeMortal", s);
  }
};

WB_REGISTER_COMPONENT(Mortal, "TestMortal") {
  // Makes the method reachable by name, which the Invoke above relies on, as it passes no
  // function.
  t.Op("BecomeMortal", &Mortal::BecomeMortal);
}

class Waiter : public engine::Component {
 public:
  std::vector<std::string> log;
  engine::Routine Sequence() {
    log.push_back("begin");
    co_await engine::NextFrame{};
    log.push_back("next frame " + std::to_string(engine::Time::FrameCount()));
    co_await engine::WaitSeconds{0.5f};
    log.push_back("half a second");
  }
  engine::Routine Failing() {
    co_await engine::NextFrame{};
    throw std::runtime_error("routine failed");
  }
};

TEST(DelayedCalls, ANewWindowReplacesThePendingOne) {
  engine::World world;
  auto* m = world.CreateObject("Hero")->AddComponent<Mortal>();
  m->MakeInvincibleForSeconds(1.0f);
  RunFrames(world, 30);                // 0.5 s
  m->MakeInvincibleForSeconds(0.25f);  // ends 0.25 s from now, although the first ran longer
  // 14 frames are 0.233 s, just short of the 0.25 s window, and two more make 0.267 s.
  RunFrames(world, 14);
  EXPECT_TRUE(m->invincible);
  RunFrames(world, 2);
  EXPECT_FALSE(m->invincible);
  EXPECT_FALSE(m->IsInvoking("BecomeMortal"));
  // Runs past the moment when the first 1 s window would have ended; a count of 1 shows that its
  // call was really cancelled.
  RunFrames(world, 60);
  EXPECT_EQ(m->becameMortal, 1);
}

TEST(DelayedCalls, RunOnScaledTimeSurviveDisablingAndDieWithTheComponent) {
  engine::World world;
  auto* o = world.CreateObject("Hero");
  auto* m = o->AddComponent<Mortal>();
  m->MakeInvincibleForSeconds(0.5f);
  m->SetEnabled(false);
  engine::Time::SetTimeScale(0);
  RunFrames(world, 120);
  EXPECT_TRUE(m->invincible);  // paused game time: the window does not run out
  engine::Time::SetTimeScale(0.5f);
  RunFrames(world, 61);
  EXPECT_FALSE(m->invincible);  // 1 s of real time at half speed

  m->MakeInvincibleForSeconds(0.1f);
  world.Destroy(o);
  // At half speed the 0.1 s delay is due after 12 frames, so 30 frames go well past it.
  RunFrames(world, 30);  // the pending call went with the component: nothing runs on freed memory
  SUCCEED();
}

TEST(DelayedCalls, RepeatCancelAndCancelAll) {
  engine::World world;
  auto* m = world.CreateObject("Ticker")->AddComponent<Mortal>();
  int ticks = 0, other = 0;
  m->InvokeRepeating("Tick", 0.1f, 0.1f, [&] { ++ticks; });
  m->Invoke("Other", 10.0f, [&] { ++other; });
  RunFrames(world, 31);  // 0.1, 0.2, 0.3, 0.4 (frame 24), 0.5 (frame 30)
  EXPECT_EQ(ticks, 5);
  m->CancelInvoke("Tick");
  EXPECT_FALSE(m->IsInvoking("Tick"));
  EXPECT_TRUE(m->IsInvoking("Other"));
  m->CancelInvoke();
  EXPECT_FALSE(m->IsInvoking());
  // 700 frames are about 11.7 s, beyond the 10 s at which the cancelled call was due.
  RunFrames(world, 700);
  EXPECT_EQ(ticks, 5);
  EXPECT_EQ(other, 0);
}

TEST(Routines, WaitForTheNextFrameAndForScaledSeconds) {
  engine::World world;
  auto* w = world.CreateObject("W")->AddComponent<Waiter>();
  RunFrames(world, 1);
  w->StartRoutine(w->Sequence());
  EXPECT_EQ(w->log, (std::vector<std::string>{"begin"}));  // the first step runs at once
  RunFrames(world, 1);
  // One frame ran before the routine began, so it resumes in frame 2.
  EXPECT_EQ(w->log.back(), "next frame 2");
  engine::Time::SetTimeScale(0.5f);
  RunFrames(world, 59);
  EXPECT_EQ(w->log.size(), 2u);
  RunFrames(world, 2);
  EXPECT_EQ(w->log.back(), "half a second");
}

TEST(Routines, StopAllAndDeactivationEndThem) {
  engine::World world;
  auto* o = world.CreateObject("W");
  auto* w = o->AddComponent<Waiter>();
  w->StartRoutine(w->Sequence());
  w->StopAllRoutines();
  RunFrames(world, 60);
  EXPECT_EQ(w->log.size(), 1u);
  w->StartRoutine(w->Sequence());
  o->SetActive(false);
  o->SetActive(true);
  RunFrames(world, 60);
  // Two lines are the two "begin" entries: stopping ended the first routine, and reactivating the
  // object did not revive the second.
  EXPECT_EQ(w->log.size(), 2u);
}

TEST(Routines, AnExceptionIsLoggedAndEndsOnlyThatRoutine) {
  LogCapture log;
  engine::World world;
  auto* w = world.CreateObject("W")->AddComponent<Waiter>();
  w->StartRoutine(w->Failing());
  w->StartRoutine(w->Sequence());
  // The second routine needs one frame and then 0.5 s, about 31 frames, so 40 leave some margin.
  RunFrames(world, 40);
  EXPECT_TRUE(log.Has("[error] routine failed"));
  EXPECT_EQ(w->log.back(), "half a second");
}

}  // namespace
