// SPDX-License-Identifier: MIT
#pragma once
/// Counts heap allocations of the test program between Start and Stop, so a
/// test can show that a steady-state path allocates nothing.

#include <cstddef>

namespace contrail::testing {

void StartCountingAllocations();
/// Stops counting; returns the allocations made since the start.
int StopCountingAllocations();
/// The bytes those allocations asked for, in all.
size_t CountedAllocationBytes();

}  // namespace contrail::testing
