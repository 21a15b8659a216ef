// SPDX-License-Identifier: MIT
#pragma once
/// Timed routines as C++20 coroutines: `co_await WaitSeconds{s}` resumes on the
/// first frame whose game time (game-loop time for the routines of behaviours
/// that run while the game is paused) is at or past the wait's end, never in the
/// frame that started the wait; `co_await NextFrame{}` resumes on the next frame.
/// Coroutine frames come from a free list, so a steady state allocates nothing.

#include <cstddef>
#include <cstdint>
#include <exception>

#include "engine/coroutine.h"

namespace engine {

using RoutineId = uint64_t;

struct WaitSeconds {
  float seconds;
};
struct NextFrame {};

class Routine {
 public:
  struct promise_type {
    double resumeAt = 0.0;
    uint64_t suspendFrame = 0;
    bool waitingSeconds = false;
    /// Waits count game-loop time rather than game time: set for routines of
    /// behaviours that run while the game is paused.
    bool loopClock = false;

    Routine get_return_object() { return Routine(CoroutineHandle<promise_type>::from_promise(*this)); }
    SuspendAlways initial_suspend() noexcept { return {}; }
    SuspendAlways final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();

    struct Awaiter {
      bool ready;
      bool await_ready() const noexcept { return ready; }
      void await_suspend(CoroutineHandle<>) const noexcept {}
      void await_resume() const noexcept {}
    };
    Awaiter await_transform(WaitSeconds w);
    Awaiter await_transform(NextFrame);

    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;
  };

  Routine() = default;
  explicit Routine(CoroutineHandle<promise_type> h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(o.handle_) { o.handle_ = {}; }
  Routine& operator=(Routine&& o) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();

  /// Hands the coroutine over to the scheduler.
  CoroutineHandle<promise_type> Release() {
    auto h = handle_;
    handle_ = {};
    return h;
  }

 private:
  CoroutineHandle<promise_type> handle_;
};

}  // namespace engine
