// SPDX-License-Identifier: MIT
#include "counting_allocator.h"

#include <execinfo.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// These are constant-initialised, so allocations made before any static constructor runs are
// counted too. Relaxed order is enough, since no other data is published through them.
std::atomic<uint64_t> g_news{0};
std::atomic<uint64_t> g_mallocs{0};
// Those made on threads other than the one that plays the frames (the disk
// writer's), counted apart as well.
std::atomic<uint64_t> g_otherNews{0};
std::atomic<uint64_t> g_otherMallocs{0};
std::atomic<bool> g_stacks{false};
// Set while a stack is being printed: if backtrace itself allocates, the replaced malloc would
// otherwise come back here without end.
thread_local bool t_inStack = false;
thread_local bool t_frameThread = false;
std::atomic<bool> g_frameThreadNamed{false};

// False for every thread until one has been named, so earlier allocations enter only the totals.
bool OtherThread() { return g_frameThreadNamed.load(std::memory_order_relaxed) && !t_frameThread; }

void CountMalloc() {
  g_mallocs.fetch_add(1, std::memory_order_relaxed);
  // The total above includes these, so the frame thread's share is the total minus the other
  // threads' count.
  if (OtherThread()) g_otherMallocs.fetch_add(1, std::memory_order_relaxed);
}

void CountNew() {
  g_news.fetch_add(1, std::memory_order_relaxed);
  if (OtherThread()) g_otherNews.fetch_add(1, std::memory_order_relaxed);
}

void MaybePrintStack() {
  if (!g_stacks.load(std::memory_order_relaxed) || t_inStack || OtherThread()) return;
  t_inStack = true;
  // Deeper stacks are cut to their innermost 32 frames.
  void* frames[32];
  const int n = backtrace(frames, 32);
  static const char kHeader[] = "--- allocation\n";
  (void)!write(2, kHeader, sizeof kHeader - 1);
  // Writes straight to the descriptor, where backtrace_symbols would allocate its result.
  backtrace_symbols_fd(frames, n, 2);
  t_inStack = false;
}

void* CountedNew(std::size_t size) {
  CountNew();
  MaybePrintStack();
  // This reaches the counting malloc below, so one new adds one to both counters. A size of 0 asks
  // for 1 byte, as new must not return null.
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}

void* CountedAlignedNew(std::size_t size, std::align_val_t align) {
  CountNew();
  MaybePrintStack();
  void* p = nullptr;
  // posix_memalign requires at least pointer alignment: with 8-byte pointers, 4 is raised to 8 and
  // 64 stays.
  const std::size_t a =
      static_cast<std::size_t>(align) < sizeof(void*) ? sizeof(void*) : static_cast<std::size_t>(align);
  if (posix_memalign(&p, a, size ? size : 1) == 0) return p;
  throw std::bad_alloc();
}

}  // namespace

// glibc's own entry points, which the counting malloc forwards to.
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);

void* malloc(std::size_t size) {
  CountMalloc();
  MaybePrintStack();
  // Calling malloc here would call this same function forever.
  return __libc_malloc(size);
}
void* calloc(std::size_t n, std::size_t size) {
  CountMalloc();
  MaybePrintStack();
  // Both factors are passed on unmultiplied, which leaves the overflow check to glibc.
  return __libc_calloc(n, size);
}
void* realloc(void* p, std::size_t size) {
  // Counts one per call, even when the block is resized in place.
  CountMalloc();
  MaybePrintStack();
  return __libc_realloc(p, size);
}
int posix_memalign(void** out, std::size_t align, std::size_t size) {
  CountMalloc();
  void* p = __libc_memalign(align, size);
  // The error is the return value, and the caller's pointer is left untouched.
  if (!p) return 12;  // ENOMEM
  *out = p;
  return 0;
}
void* aligned_alloc(std::size_t align, std::size_t size) {
  CountMalloc();
  return __libc_memalign(align, size);
}
void* memalign(std::size_t align, std::size_t size) {
  CountMalloc();
  return __libc_memalign(align, size);
}
}

void* operator new(std::size_t size) { return CountedNew(size); }
void* operator new[](std::size_t size) { return CountedNew(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  // The attempt is counted even when it fails; only the exception is turned into null.
  try {
    return CountedNew(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return CountedNew(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new(std::size_t size, std::align_val_t a) { return CountedAlignedNew(size, a); }
void* operator new[](std::size_t size, std::align_val_t a) { return CountedAlignedNew(size, a); }
// One free serves every form of delete, because plain and aligned new both take their memory from
// the malloc family.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace contrail::bench {

AllocationCounts CurrentAllocations() {
  // Two separate loads, so another thread may allocate between them.
  return {g_news.load(std::memory_order_relaxed), g_mallocs.load(std::memory_order_relaxed)};
}

AllocationCounts OtherThreadsAllocations() {
  return {g_otherNews.load(std::memory_order_relaxed), g_otherMallocs.load(std::memory_order_relaxed)};
}

void NameFrameThread() {
  // Set before the global flag, so this thread is never taken for another one. Nothing clears it:
  // a second thread calling this would count as a frame thread too.
  t_frameThread = true;
  g_frameThreadNamed.store(true, std::memory_order_relaxed);
}

void SetAllocationStacks(bool on) { g_stacks.store(on, std::memory_order_relaxed); }

}  // namespace contrail::bench
