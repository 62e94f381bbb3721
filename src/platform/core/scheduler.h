// Delayed calls and waiting routines of one world (see Component for the game's side).
// Delayed calls are keyed by name per component, run on scaled time in the order they fall
// due (ties in the order they were made), survive disabling and die with their component.
// Routines are resumed once a frame after the delayed calls, when what they wait for is due.
// A call made while the due calls run waits for the next frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/handle.h"
#include "platform/core/pool.h"
#include "platform/core/routine.h"
#include "platform/core/time.h"

namespace engine {

class Component;

class Scheduler {
 public:
  // Reads the world's clock; `time` outlives the scheduler.
  explicit Scheduler(const TimeState& time);
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  // interval < 0: once.
  void ScheduleCall(Component* owner, std::string_view name, float delay, float interval,
                    std::function<void()> fn);
  // The same with a name that lasts as long as the program (an operation's registered name).
  void ScheduleCall(Component* owner, const std::string* lastingName, float delay, float interval,
                    std::function<void()> fn);
  bool IsCallPending(const Component* owner, std::string_view name) const;
  bool IsAnyCallPending(const Component* owner) const;
  void CancelCalls(const Component* owner, std::string_view name);
  void CancelCalls(const Component* owner);
  // Runs the routine to its first wait at once.
  void StartRoutine(Component* owner, Routine routine);
  void StopRoutines(const Component* owner);

  // Phase 6 of the frame.
  void RunDelayedCalls();
  void RunRoutines();
  // Forgets the calls of components that are gone.
  void DropCallsOfTheGone();
  void Clear();

 private:
  struct DelayedCall {
    Handle owner;
    const std::string* name;  // kept once per distinct name, see ScheduleCall
    double due;
    float interval;  // < 0: once
    std::uint64_t seq;
    std::function<void()> fn;
    bool cancelled = false;
  };
  struct RunningRoutine {
    static void* operator new(std::size_t size) { return SmallPool::Allocate(size); }
    static void operator delete(void* p, std::size_t size) { SmallPool::Free(p, size); }
    Handle owner;
    Routine routine;
    bool stopped = false;
  };

  const TimeState& time_;
  std::vector<DelayedCall> calls_;
  std::vector<std::size_t> dueCalls_;
  std::uint64_t callSeq_ = 0;
  std::vector<std::unique_ptr<RunningRoutine>> routines_;
};

}  // namespace engine
