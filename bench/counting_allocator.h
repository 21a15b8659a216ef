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

/// Makes the calling thread the one that plays the frames: from then on the
/// allocations of every other thread (the disk writer's and the network's,
/// which no frame waits for) are also counted apart.
void NameFrameThread();
/// The allocations made on threads other than the frame thread since it was named.
AllocationCounts OtherThreadsAllocations();

/// While on, each allocation prints its call stack to standard error (to find
/// what allocates in a frame that should not).
void SetAllocationStacks(bool on);

}  // namespace contrail::bench
