// SPDX-License-Identifier: MIT
#pragma once
/// Counts every heap allocation of the process: the global operator new is
/// replaced, and so is malloc (Bullet and the C libraries allocate through it).
/// Linked into the allocation benchmark only, so timings elsewhere are untouched.

#include <cstdint>

namespace contrail::bench {

struct AllocationCounts {
  uint64_t news = 0;     // operator new calls of every form
  uint64_t mallocs = 0;  // malloc, calloc, realloc, aligned forms (includes those behind new)
};

AllocationCounts CurrentAllocations();
/// The calling thread's malloc-family calls so far (the main thread's: a
/// frame's own, without what the disk writer or the network thread do meanwhile).
uint64_t ThisThreadMallocs();

/// While on, each allocation prints its call stack to standard error (to find
/// what allocates in a frame that should not).
void SetAllocationStacks(bool on);

}  // namespace contrail::bench
