// SPDX-License-Identifier: MIT
#pragma once
// The OpenGL driver here (Mesa's software rasteriser) keeps a few blocks from
// its compiled shader code that it never frees; their stacks run through
// generated code the leak checker cannot name, so no suppression matches
// them. Calls into the driver are made under this guard in the tests, which
// keeps the checker on for everything else.

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace contrail::test {

class DriverAllocations {
 public:
#if defined(__SANITIZE_ADDRESS__)
  DriverAllocations() { __lsan_disable(); }
  ~DriverAllocations() { __lsan_enable(); }
#else
  DriverAllocations() {}
#endif
  DriverAllocations(const DriverAllocations&) = delete;
  DriverAllocations& operator=(const DriverAllocations&) = delete;
};

}  // namespace contrail::test
