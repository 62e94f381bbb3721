// Waiting routines: coroutines that a component starts and the engine resumes between
// frames (after the delayed calls). The first step runs at once when started.
//
//   engine::Routine Victory() {
//     co_await engine::WaitSeconds{0.5f};   // scaled game time
//     ...
//     co_await engine::NextFrame{};
//   }
//   StartRoutine(Victory());
//
// A routine belongs to the component that started it; it ends with that component's
// destruction, with its object's deactivation, or with StopAllRoutines().
#pragma once

#include <cstddef>
#include <exception>
#include <utility>

#include "platform/core/coro_compat.h"
#include "platform/core/pool.h"

namespace engine {

struct NextFrame {};
struct WaitSeconds {
  float seconds = 0;
};

class Routine {
 public:
  enum class WaitKind { None, Frame, Seconds };

  struct promise_type {
    // Routine frames come from the small pool: starting one in play allocates nothing.
    static void* operator new(std::size_t size) { return SmallPool::Allocate(size); }
    static void operator delete(void* p, std::size_t size) { SmallPool::Free(p, size); }

    WaitKind wait = WaitKind::None;
    long long waitFrame = 0;  // resume in a frame after this one
    double waitUntil = 0;     // resume when scaled time reaches this
    std::exception_ptr error;

    Routine get_return_object() {
      return Routine(coro::coroutine_handle<promise_type>::from_promise(*this));
    }
    coro::suspend_always initial_suspend() noexcept { return {}; }
    coro::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
    coro::suspend_always await_transform(NextFrame);
    coro::suspend_always await_transform(WaitSeconds w);
  };

  Routine() = default;
  explicit Routine(coro::coroutine_handle<promise_type> h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      Reset();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { Reset(); }

  bool Valid() const { return static_cast<bool>(handle_); }
  bool Done() const { return !handle_ || handle_.done(); }
  // True when the routine's wait is over at this frame and scaled time.
  bool Ready(long long frame, double scaledTime) const;
  // Runs the next step; rethrows what the step threw.
  void Resume();

 private:
  void Reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  coro::coroutine_handle<promise_type> handle_;
};

}  // namespace engine
