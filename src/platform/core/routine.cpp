/*
 * Each co_await stores what the routine waits for in its promise; Ready tests that record, and
 * Resume clears it before running the next step.
 */
#include "platform/core/routine.h"

#include "platform/core/time.h"

namespace engine {

coro::suspend_always Routine::promise_type::await_transform(NextFrame) {
  wait = WaitKind::Frame;
  // Ready asks for a strictly later frame, so a wait begun in frame 7 ends in frame 8 at the
  // earliest.
  waitFrame = Time::FrameCount();
  return {};
}

coro::suspend_always Routine::promise_type::await_transform(WaitSeconds w) {
  wait = WaitKind::Seconds;
  waitUntil = Time::ScaledTime() + static_cast<double>(w.seconds);
  return {};
}

bool Routine::Ready(long long frame, double scaledTime) const {
  if (Done()) return false;
  const promise_type& p = handle_.promise();
  switch (p.wait) {
    case WaitKind::None:
      return true;
    case WaitKind::Frame:
      return frame > p.waitFrame;
    case WaitKind::Seconds:
      return scaledTime + kTimeEpsilon >= p.waitUntil;
  }
  return true;
}

void Routine::Resume() {
  if (Done()) return;
  handle_.promise().wait = WaitKind::None;
  handle_.resume();
  // Emptying the slot makes the exception surface once.
  if (auto e = std::exchange(handle_.promise().error, nullptr)) std::rethrow_exception(e);
}

}  // namespace engine
