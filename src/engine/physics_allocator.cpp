#include "engine/physics_allocator.h"

#include <LinearMath/btAlignedAllocator.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <mutex>

#if defined(__SANITIZE_ADDRESS__)
#define ENGINE_PHYSICS_PLAIN_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ENGINE_PHYSICS_PLAIN_HEAP 1
#endif
#endif

namespace engine {

#if !defined(ENGINE_PHYSICS_PLAIN_HEAP)
namespace {

// Each block starts with its size class; 16 bytes keep what follows as
// aligned as malloc's own blocks.
constexpr size_t kPhysicsBlockHeader = 16;
constexpr size_t kPhysicsSmallestBlock = 32;
// 32 bytes … 64 KiB; larger blocks (a grown pair array) go straight to malloc.
constexpr int kPhysicsSizeClasses = 12;

struct PhysicsFreeBlock {
  PhysicsFreeBlock* next;
};

// A class that runs empty takes a chunk of blocks in one allocation: a
// quarter of what it has made so far (at least a few), within 64 KiB.
constexpr size_t kPhysicsChunkBytes = 64 * 1024;
constexpr size_t kPhysicsMinChunkBlocks = 8;

struct PhysicsFreeLists {
  std::mutex mutex;
  PhysicsFreeBlock* heads[kPhysicsSizeClasses] = {};
  size_t made[kPhysicsSizeClasses] = {};
};

PhysicsFreeLists& PhysicsFreeListsInstance() {
  // Never destroyed: Bullet's own statics may free into it at exit.
  static PhysicsFreeLists* lists = new PhysicsFreeLists();
  return *lists;
}

int PhysicsSizeClass(size_t size) {
  size_t block = kPhysicsSmallestBlock;
  for (int c = 0; c < kPhysicsSizeClasses; ++c, block *= 2)
    if (size <= block) return c;
  return -1;
}

// Refills the empty list of class `c` with one chunk; false when out of memory.
// The chunk is never given back: its blocks stay in the lists for good.
bool PhysicsRefill(PhysicsFreeLists& lists, int c) {
  const size_t stride = kPhysicsBlockHeader + (kPhysicsSmallestBlock << c);
  const size_t most = std::max<size_t>(1, kPhysicsChunkBytes / stride);
  const size_t count = std::min(most, std::max(kPhysicsMinChunkBlocks, lists.made[c] / 4));
  char* chunk = static_cast<char*>(std::malloc(stride * count));
  if (!chunk) return false;
  for (size_t i = count; i-- > 0;) {
    char* raw = chunk + i * stride;
    *reinterpret_cast<int*>(raw) = c;
    auto* block = reinterpret_cast<PhysicsFreeBlock*>(raw + kPhysicsBlockHeader);
    block->next = lists.heads[c];
    lists.heads[c] = block;
  }
  lists.made[c] += count;
  return true;
}

void* PhysicsAllocate(size_t size) {
  const int c = PhysicsSizeClass(size);
  if (c < 0) {
    char* raw = static_cast<char*>(std::malloc(kPhysicsBlockHeader + size));
    if (!raw) return nullptr;
    *reinterpret_cast<int*>(raw) = c;
    return raw + kPhysicsBlockHeader;
  }
  PhysicsFreeLists& lists = PhysicsFreeListsInstance();
  std::lock_guard lock(lists.mutex);
  if (!lists.heads[c] && !PhysicsRefill(lists, c)) return nullptr;
  PhysicsFreeBlock* block = lists.heads[c];
  lists.heads[c] = block->next;
  return block;
}

void PhysicsRelease(void* memory) {
  if (!memory) return;
  char* raw = static_cast<char*>(memory) - kPhysicsBlockHeader;
  const int c = *reinterpret_cast<const int*>(raw);
  if (c < 0) {
    std::free(raw);
    return;
  }
  PhysicsFreeLists& lists = PhysicsFreeListsInstance();
  std::lock_guard lock(lists.mutex);
  auto* block = static_cast<PhysicsFreeBlock*>(memory);
  block->next = lists.heads[c];
  lists.heads[c] = block;
}

}  // namespace
#endif

void InstallPhysicsAllocator() {
#if !defined(ENGINE_PHYSICS_PLAIN_HEAP)
  static std::once_flag installed;
  std::call_once(installed, [] {
    PhysicsFreeListsInstance();
    btAlignedAllocSetCustom(PhysicsAllocate, PhysicsRelease);
  });
#endif
}

}  // namespace engine
