// SPDX-License-Identifier: MIT
#include "allocation_counter.h"

#include <cstdlib>
#include <new>

namespace {
bool g_counting = false;
int g_allocations = 0;
size_t g_bytes = 0;
}  // namespace

void* operator new(std::size_t size) {
  if (g_counting) {
    ++g_allocations;
    g_bytes += size;
  }
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
// The library's nothrow form (std::stable_sort's buffer) is freed by the
// delete above, so it must come from the same malloc.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (g_counting) {
    ++g_allocations;
    g_bytes += size;
  }
  return std::malloc(size == 0 ? 1 : size);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace contrail::testing {

void StartCountingAllocations() {
  g_allocations = 0;
  g_bytes = 0;
  g_counting = true;
}

int StopCountingAllocations() {
  g_counting = false;
  return g_allocations;
}

size_t CountedAllocationBytes() { return g_bytes; }

}  // namespace contrail::testing
