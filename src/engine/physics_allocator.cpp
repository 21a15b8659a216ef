/*
 * Points Bullet's global allocation hooks at one set of free lists shared by the whole process;
 * with ENGINE_PLAIN_HEAP defined, installing does nothing.
 */
#include "engine/physics_allocator.h"

#include <LinearMath/btAlignedAllocator.h>

#include <cstddef>
#include <mutex>

#include "engine/block_free_lists.h"

namespace engine {

#if !defined(ENGINE_PLAIN_HEAP)
namespace {

BlockFreeLists& PhysicsBlocks() {
  // Never destroyed: Bullet's own statics may free into it at exit.
  static BlockFreeLists* lists = new BlockFreeLists();
  return *lists;
}

void* PhysicsAllocate(size_t size) { return PhysicsBlocks().Allocate(size); }
void PhysicsRelease(void* memory) { PhysicsBlocks().Release(memory); }

}  // namespace
#endif

void InstallPhysicsAllocator() {
#if !defined(ENGINE_PLAIN_HEAP)
  static std::once_flag installed;
  // Threads arriving together wait here until the hooks are set, so none goes on without them.
  std::call_once(installed, [] {
    PhysicsBlocks();
    btAlignedAllocSetCustom(PhysicsAllocate, PhysicsRelease);
  });
#endif
}

}  // namespace engine
