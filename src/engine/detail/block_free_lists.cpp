// SPDX-License-Identifier: MIT
#include "engine/detail/block_free_lists.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace engine::detail {

namespace {

// Serves small requests from singly linked lists, one per power-of-two block size, and larger ones
// from malloc. Allocate pops a list's head, calling Refill when the list is empty, and Release
// reads the header just before the pointer to learn where the block belongs. The mutex covers the
// lists and chunks; large blocks touch neither, so they take no lock.
struct BlockHeader {
  int64_t sizeClass;  // -1: a large block, straight from malloc
  int64_t usable;
};
static_assert(sizeof(BlockHeader) == 16);

constexpr size_t kSmallestBlock = 32;
constexpr size_t kChunkBytes = 64 * 1024;
constexpr size_t kMinChunkBlocks = 8;
constexpr size_t kChunkLink = 16;

// Sizes 0 to 32 give class 0, 33 gives class 1, 65536 gives class 11, the last, and 65537 gives
// -1.
int SizeClassOf(size_t size) {
  size_t block = kSmallestBlock;
  for (int c = 0; c < BlockFreeLists::kSizeClasses; ++c, block *= 2)
    if (size <= block) return c;
  return -1;
}

BlockHeader* HeaderOf(const void* block) {
  return reinterpret_cast<BlockHeader*>(const_cast<char*>(static_cast<const char*>(block)) -
                                        sizeof(BlockHeader));
}

}  // namespace

BlockFreeLists::~BlockFreeLists() {
  while (chunks_) {
    void* previous = *static_cast<void**>(chunks_);
    std::free(chunks_);
    chunks_ = previous;
  }
}

// Allocate calls this with mutex_ held. On failure the lists and counts stay as they were.
bool BlockFreeLists::Refill(int c) {
  const size_t usable = kSmallestBlock << c;
  const size_t stride = sizeof(BlockHeader) + usable;
  const size_t most = std::max<size_t>(1, kChunkBytes / stride);
  // For class 0 the stride is 48, so at most 1365 blocks: the first chunk has 8, and after 400
  // made the next has 100. For class 11 the stride exceeds kChunkBytes, so each chunk holds one
  // block.
  const size_t count = std::min(most, std::max(kMinChunkBlocks, made_[c] / 4));
  // The chunk's first 16 bytes link it to the chunk made before, and keep
  // its blocks as aligned as malloc's.
  char* start = static_cast<char*>(std::malloc(kChunkLink + stride * count));
  if (!start) return false;
  *reinterpret_cast<void**>(start) = chunks_;
  chunks_ = start;
  char* chunk = start + kChunkLink;
  // Pushing from the last block down leaves the lowest address at the head, so a fresh chunk is
  // handed out in ascending order.
  for (size_t i = count; i-- > 0;) {
    auto* header = reinterpret_cast<BlockHeader*>(chunk + i * stride);
    header->sizeClass = c;
    header->usable = static_cast<int64_t>(usable);
    auto* block = reinterpret_cast<FreeBlock*>(header + 1);
    block->next = heads_[c];
    heads_[c] = block;
  }
  made_[c] += count;
  return true;
}

void* BlockFreeLists::Allocate(size_t size) {
  const int c = SizeClassOf(size);
  if (c < 0) {
    const size_t usable = (size + 7) & ~size_t{7};
    auto* header = static_cast<BlockHeader*>(std::malloc(sizeof(BlockHeader) + usable));
    if (!header) return nullptr;
    header->sizeClass = -1;
    header->usable = static_cast<int64_t>(usable);
    return header + 1;
  }
  std::lock_guard lock(mutex_);
  if (!heads_[c] && !Refill(c)) return nullptr;
  FreeBlock* block = heads_[c];
  heads_[c] = block->next;
  return block;
}

void BlockFreeLists::Release(void* memory) {
  if (!memory) return;
  BlockHeader* header = HeaderOf(memory);
  if (header->sizeClass < 0) {
    std::free(header);
    return;
  }
  const int c = static_cast<int>(header->sizeClass);
  std::lock_guard lock(mutex_);
  // The link overwrites the start of the caller's data, but the header stays intact for the next
  // use.
  auto* block = static_cast<FreeBlock*>(memory);
  block->next = heads_[c];
  heads_[c] = block;
}

size_t BlockFreeLists::UsableSize(const void* block) {
  return block ? static_cast<size_t>(HeaderOf(block)->usable) : 0;
}

size_t BlockFreeLists::RoundUp(size_t size) {
  const int c = SizeClassOf(size);
  return c >= 0 ? kSmallestBlock << c : (size + 7) & ~size_t{7};
}

}  // namespace engine::detail
