// SPDX-License-Identifier: MIT
#include "engine/detail/physics_allocator.h"

#include <LinearMath/btAlignedAllocator.h>

#include <cstddef>
#include <mutex>

#include "engine/library_heap.h"

namespace engine {

#if !defined(ENGINE_PLAIN_HEAP)
namespace {

LibraryHeap& PhysicsHeap() {
  // Never destroyed: Bullet's own statics may free into it at exit.
  static LibraryHeap* heap = new LibraryHeap();
  return *heap;
}

void* PhysicsAllocate(size_t size) { return PhysicsHeap().Allocate(size); }
void PhysicsRelease(void* memory) { PhysicsHeap().Release(memory); }

}  // namespace
#endif

void InstallPhysicsAllocator() {
#if !defined(ENGINE_PLAIN_HEAP)
  static std::once_flag installed;
  std::call_once(installed, [] {
    // Makes the heap now rather than inside Bullet's first allocation.
    PhysicsHeap();
    btAlignedAllocSetCustom(PhysicsAllocate, PhysicsRelease);
  });
#endif
}

}  // namespace engine
