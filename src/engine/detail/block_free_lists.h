// SPDX-License-Identifier: MIT
#pragma once
/// Memory blocks kept in free lists by size class and handed out again: what
/// a library heap (engine/library_heap.h) is made of.
///
/// Blocks of up to 64 KiB come in classes of 32 bytes, 64, 128 and so on;
/// larger ones go straight to malloc and back. Each block carries a 16-byte
/// header (its class and usable size), so what follows is as aligned as
/// malloc's own blocks. A class that runs empty takes a chunk of blocks in
/// one allocation, a quarter of what it has made so far (at least eight,
/// within 64 KiB), so that a need that drifts up after the load has peaked
/// seldom reaches the heap; chunks are given back only with the lists. Safe to use from
/// several threads.

#include <cstddef>
#include <mutex>

namespace engine::detail {

class BlockFreeLists {
 public:
  static constexpr int kSizeClasses = 12;

  BlockFreeLists() = default;
  /// Gives back every chunk, with the blocks still out of them.
  ~BlockFreeLists();
  BlockFreeLists(const BlockFreeLists&) = delete;
  BlockFreeLists& operator=(const BlockFreeLists&) = delete;

  /// A block of at least `size` bytes; null when out of memory.
  void* Allocate(size_t size);
  /// Takes back a block of these lists; null is ignored.
  void Release(void* block);
  /// The bytes a block of these lists can hold; 0 for null.
  static size_t UsableSize(const void* block);
  /// The usable size of the block that `size` bytes would get.
  static size_t RoundUp(size_t size);

 private:
  struct FreeBlock {
    FreeBlock* next;
  };
  bool Refill(int sizeClass);

  std::mutex mutex_;
  FreeBlock* heads_[kSizeClasses] = {};
  size_t made_[kSizeClasses] = {};
  void* chunks_ = nullptr;  // each chunk starts with a link to the one made before
};

}  // namespace engine::detail
