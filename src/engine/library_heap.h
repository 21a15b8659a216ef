// SPDX-License-Identifier: MIT
#pragma once
/// A heap of its own for a third-party library that allocates and frees in
/// play through allocation hooks it offers (Bullet's is the engine's own; the
/// game-services store gives SQLite one): its blocks are kept in free lists by
/// size class and handed out again, so once the largest load has been seen
/// the library allocates nothing. Safe to use from several threads.

#include <cstddef>
#include <memory>

// Sanitizer builds keep those libraries on the plain heap, so that their
// blocks stay checked: no library heap is made or installed there.
#if defined(__SANITIZE_ADDRESS__)
#define ENGINE_PLAIN_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ENGINE_PLAIN_HEAP 1
#endif
#endif

namespace engine {

namespace detail {
class BlockFreeLists;
}

/// Made once per library and never destroyed: a library may free into its
/// heap at exit, after every destructor of the program has run.
class LibraryHeap {
 public:
  LibraryHeap();
  ~LibraryHeap();
  LibraryHeap(const LibraryHeap&) = delete;
  LibraryHeap& operator=(const LibraryHeap&) = delete;

  /// A block of at least `size` bytes, as aligned as malloc's; null when out
  /// of memory.
  void* Allocate(size_t size);
  /// Takes back a block of this heap; null is ignored.
  void Release(void* block);
  /// The bytes a block of a library heap can hold; 0 for null.
  static size_t UsableSize(const void* block);
  /// The usable size of the block that `size` bytes would get.
  static size_t RoundUp(size_t size);

 private:
  std::unique_ptr<detail::BlockFreeLists> lists_;
};

}  // namespace engine
