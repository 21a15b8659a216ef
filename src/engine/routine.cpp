#include "engine/routine.h"

#include <cstdlib>
#include <new>
#include <vector>

#include "engine/log.h"
#include "engine/runtime.h"

namespace engine {

namespace {
// Coroutine frames by 64-byte size class; freed frames are kept for reuse.
struct FramePool {
  std::vector<std::vector<void*>> classes;
  ~FramePool() {
    for (auto& c : classes)
      for (void* p : c) ::operator delete(p);
  }
};
FramePool& Frames() {
  static FramePool pool;
  return pool;
}
size_t ClassOf(std::size_t size) { return (size + 63) / 64; }
}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
  auto& pool = Frames();
  const size_t c = ClassOf(size);
  if (c < pool.classes.size() && !pool.classes[c].empty()) {
    void* p = pool.classes[c].back();
    pool.classes[c].pop_back();
    return p;
  }
  return ::operator new(c * 64);
}

void Routine::promise_type::operator delete(void* p, std::size_t size) noexcept {
  auto& pool = Frames();
  const size_t c = ClassOf(size);
  if (c >= pool.classes.size()) pool.classes.resize(c + 1);
  pool.classes[c].push_back(p);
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
  resumeAt = t.time + static_cast<double>(w.seconds);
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
