/*
 * Keeps two lists, delayed calls and running routines, whose entries name their owner by handle,
 * so an owner that has gone is noticed when its entry comes up. Cancelling or stopping only marks
 * an entry; the run passes skip marked entries and erase them after their loops. This lets a
 * callback schedule, cancel, start or stop while a pass is under way.
 */
#include "platform/core/scheduler.h"

#include <algorithm>
#include <set>

#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/world.h"

namespace engine {
namespace {

// Delayed-call names, kept once each: the vocabulary is small and fixed (operation names),
// so scheduling a call allocates nothing for its name.
const std::string* CallName(std::string_view name) {
  // Set nodes stay put when others are inserted, so the returned pointers remain valid as the
  // vocabulary grows.
  static auto* names = new std::set<std::string, std::less<>>();  // never freed
  auto it = names->find(name);
  if (it == names->end()) it = names->emplace(name).first;
  return &*it;
}

}  // namespace

Scheduler::Scheduler(const TimeState& time) : time_(time) {
  // Working sizes for a busy arena, so that play does not grow them from scratch.
  calls_.reserve(256);
  dueCalls_.reserve(256);
  routines_.reserve(64);
}

// ---------------------------------------------------------------- delayed calls

void Scheduler::ScheduleCall(Component* owner, std::string_view name, float delay, float interval,
                             std::function<void()> fn) {
  ScheduleCall(owner, CallName(name), delay, interval, std::move(fn));
}

void Scheduler::ScheduleCall(Component* owner, const std::string* lastingName, float delay,
                             float interval, std::function<void()> fn) {
  if (!owner || owner->IsDestroyed()) return;
  // A negative delay counts as 0. The sequence number settles the order of calls with equal due
  // times.
  calls_.push_back(DelayedCall{owner->handle(), lastingName,
                               time_.scaledTime + std::max(0.0f, delay), interval, callSeq_++,
                               std::move(fn)});
}

// Cancelled entries can linger until the next erase, hence the check. A one-time call is already
// marked when its function runs, so it doesn't count as pending from inside itself.
bool Scheduler::IsCallPending(const Component* owner, std::string_view name) const {
  for (const DelayedCall& d : calls_)
    if (!d.cancelled && d.owner == owner->handle() && *d.name == name) return true;
  return false;
}

bool Scheduler::IsAnyCallPending(const Component* owner) const {
  for (const DelayedCall& d : calls_)
    if (!d.cancelled && d.owner == owner->handle()) return true;
  return false;
}

void Scheduler::CancelCalls(const Component* owner, std::string_view name) {
  // Marks instead of erasing, because RunDelayedCalls may be walking its stored indices right now.
  for (DelayedCall& d : calls_)
    if (d.owner == owner->handle() && *d.name == name) d.cancelled = true;
}

void Scheduler::CancelCalls(const Component* owner) {
  for (DelayedCall& d : calls_)
    if (d.owner == owner->handle()) d.cancelled = true;
}

void Scheduler::RunDelayedCalls() {
  if (calls_.empty()) return;
  const std::uint64_t limit = callSeq_;
  const double now = time_.scaledTime + kTimeEpsilon;
  std::vector<std::size_t>& due = dueCalls_;
  due.clear();
  // Indices survive the growth of the list during callbacks, where pointers would not. They hold
  // only while nothing is erased, so DropCallsOfTheGone and Clear must not be called from a
  // callback.
  for (std::size_t i = 0; i < calls_.size(); ++i)
    if (!calls_[i].cancelled && calls_[i].seq < limit && calls_[i].due <= now) due.push_back(i);
  if (due.empty()) return;
  // (due, seq) pairs are unique, so a plain sort keeps the order of scheduling.
  std::sort(due.begin(), due.end(), [this](std::size_t a, std::size_t b) {
    if (calls_[a].due != calls_[b].due) return calls_[a].due < calls_[b].due;
    return calls_[a].seq < calls_[b].seq;
  });
  for (std::size_t idx : due) {
    DelayedCall& d = calls_[idx];
    // An earlier call of this same pass may have cancelled this one.
    if (d.cancelled) continue;
    Component* c = HandleTable::ResolveComponent(d.owner);
    if (!c || c->IsDestroyed()) {
      d.cancelled = true;
      continue;
    }
    // Out of the list before the call: the call may schedule more and move the list.
    std::function<void()> fn;
    if (d.interval < 0) {
      fn = std::move(d.fn);
      d.cancelled = true;
    } else {
      // A repeating call keeps its function, so it is copied. The next due time counts from the
      // previous one, not from now, so lateness doesn't add up: due at 2.0 with interval 0.5 and
      // run at 2.01, it is next due at 2.5. The minimum step makes an interval of 0 advance too.
      fn = d.fn;
      d.due += std::max(d.interval, 1e-4f);
    }
    World::SafeCall(c, "delayed call", fn);
  }
  std::erase_if(calls_, [](const DelayedCall& d) { return d.cancelled; });
}

void Scheduler::DropCallsOfTheGone() {
  std::erase_if(calls_,
                [](const DelayedCall& d) { return d.cancelled || !ComponentAlive(d.owner); });
}

// ---------------------------------------------------------------- routines

void Scheduler::StartRoutine(Component* owner, Routine routine) {
  if (!owner || owner->IsDestroyed() || !routine.Valid()) return;
  auto entry = std::make_unique<RunningRoutine>();
  entry->owner = owner->handle();
  entry->routine = std::move(routine);
  RunningRoutine* raw = entry.get();
  // Listed before its first step, so that StopRoutines called within that step finds it. The entry
  // lives on the heap, so the raw pointer holds even if the step starts more routines and the
  // vector moves.
  routines_.push_back(std::move(entry));
  World::SafeCall(owner, "routine", [raw] { raw->routine.Resume(); });
}

void Scheduler::StopRoutines(const Component* owner) {
  // The routine being stopped may be the one now running, and a coroutine must be suspended when
  // its frame is destroyed.
  for (auto& r : routines_)
    if (r->owner == owner->handle()) r->stopped = true;
}

void Scheduler::RunRoutines() {
  // Routines started during this loop have already taken their first step; the fixed count leaves
  // them for the next pass.
  const std::size_t n = routines_.size();
  for (std::size_t i = 0; i < n; ++i) {
    RunningRoutine* r = routines_[i].get();
    if (r->stopped) continue;
    Component* c = HandleTable::ResolveComponent(r->owner);
    if (!c || c->IsDestroyed()) {
      r->stopped = true;
      continue;
    }
    if (r->routine.Ready(time_.frameCount, time_.scaledTime)) {
      World::SafeCall(c, "routine", [r] { r->routine.Resume(); });
    }
  }
  std::erase_if(routines_, [](const std::unique_ptr<RunningRoutine>& r) {
    return r->stopped || r->routine.Done();
  });
}

void Scheduler::Clear() {
  calls_.clear();
  routines_.clear();
}

}  // namespace engine
