// SPDX-License-Identifier: MIT
#include "engine/routine.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <vector>

#include "engine/log.h"
#include "engine/runtime.h"

namespace engine {

namespace {
// Coroutine frames by 64-byte size class; freed frames are kept for reuse.
// A class that runs empty makes several frames at once (a quarter of what it
// has made so far, at least 32), and its free list always has room for
// every frame it has made, so that a new high of routines running at once
// seldom reaches the heap, and handing a frame back never does.
struct FrameClass {
  std::vector<void*> free;
  size_t made = 0;
};
struct FramePool {
  std::vector<FrameClass> classes;
  ~FramePool() {
    for (auto& c : classes)
      for (void* p : c.free) ::operator delete(p);
  }
};
FramePool& Frames() {
  // One per thread: a routine starts and ends on its session's thread, and
  // the pool goes with the thread.
  static thread_local FramePool pool;
  return pool;
}
size_t ClassOf(std::size_t size) { return (size + 63) / 64; }
}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
  auto& pool = Frames();
  const size_t c = ClassOf(size);
  if (c >= pool.classes.size()) pool.classes.resize(c + 1);
  FrameClass& frames = pool.classes[c];
  if (frames.free.empty()) {
    const size_t more = std::max<size_t>(32, frames.made / 4);
    frames.free.reserve(frames.made + more);
    for (size_t i = 0; i < more; ++i) frames.free.push_back(::operator new(c * 64));
    frames.made += more;
  }
  void* p = frames.free.back();
  frames.free.pop_back();
  return p;
}

void Routine::promise_type::operator delete(void* p, std::size_t size) noexcept {
  // The class exists: its frames were made by operator new above.
  Frames().classes[ClassOf(size)].free.push_back(p);
}

void Routine::promise_type::unhandled_exception() {
  try {
    throw;
  } catch (const std::exception& e) {
    LogError("{}", e.what());
  } catch (...) {
    LogError("Unknown exception in a timed routine");
  }
}

Routine::promise_type::Awaiter Routine::promise_type::await_transform(WaitSeconds w) {
  const Time& t = Runtime::Get().GetTime();
  waitingSeconds = true;
  resumeAt = (loopClock ? t.time : t.gameTime) + static_cast<double>(w.seconds);
  suspendFrame = t.frameCount;
  return Awaiter{false};
}

Routine::promise_type::Awaiter Routine::promise_type::await_transform(NextFrame) {
  const Time& t = Runtime::Get().GetTime();
  waitingSeconds = false;
  suspendFrame = t.frameCount;
  return Awaiter{false};
}

Routine& Routine::operator=(Routine&& o) noexcept {
  if (this != &o) {
    if (handle_) handle_.destroy();
    handle_ = o.handle_;
    o.handle_ = {};
  }
  return *this;
}

Routine::~Routine() {
  if (handle_) handle_.destroy();
}

}  // namespace engine
