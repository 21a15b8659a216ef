// SPDX-License-Identifier: MIT
#pragma once
/// Pieces of the C++20 library under the engine's names, from the standard
/// library where it has them, else written here: the browser build's library
/// lacks std::bit_cast and <memory_resource>.

#include <cstddef>
#include <cstring>
#include <type_traits>

#if __has_include(<memory_resource>)
#include <memory_resource>
#include <set>
#include <string>
#else
#include <experimental/memory_resource>
#include <experimental/set>
#include <experimental/string>
#include <memory>
#include <new>
#include <vector>
#endif

namespace engine {

/// std::bit_cast for trivially copyable types of the same size.
template <class To, class From>
To BitCast(const From& from) {
  static_assert(sizeof(To) == sizeof(From) && std::is_trivially_copyable_v<From> &&
                std::is_trivially_copyable_v<To>);
  To to;
  std::memcpy(&to, &from, sizeof to);
  return to;
}

namespace pmr {
#if __has_include(<memory_resource>)
using std::pmr::monotonic_buffer_resource;
using std::pmr::string;
template <class Key, class Compare = std::less<Key>>
using set = std::pmr::set<Key, Compare>;
#else
using std::experimental::pmr::string;
template <class Key, class Compare = std::less<Key>>
using set = std::experimental::pmr::set<Key, Compare>;

/// Hands out room from a buffer and never takes it back; past the buffer,
/// blocks from the heap, freed with the resource.
class monotonic_buffer_resource : public std::experimental::pmr::memory_resource {
 public:
  monotonic_buffer_resource(void* buffer, std::size_t size)
      : buffer_(buffer), size_(size), next_(buffer), left_(size) {}
  monotonic_buffer_resource(const monotonic_buffer_resource&) = delete;
  monotonic_buffer_resource& operator=(const monotonic_buffer_resource&) = delete;
  ~monotonic_buffer_resource() override { release(); }

  /// Gives all room back at once: the buffer is whole again, the heap blocks freed.
  void release() {
    for (const Block& b : blocks_) ::operator delete(b.p, b.size, std::align_val_t(b.align));
    blocks_.clear();
    next_ = buffer_;
    left_ = size_;
  }

 private:
  struct Block {
    void* p;
    std::size_t size, align;
  };
  void* do_allocate(std::size_t size, std::size_t align) override {
    if (std::align(align, size, next_, left_)) {
      void* p = next_;
      next_ = static_cast<std::byte*>(next_) + size;
      left_ -= size;
      return p;
    }
    void* p = ::operator new(size, std::align_val_t(align));
    blocks_.push_back({p, size, align});
    return p;
  }
  void do_deallocate(void*, std::size_t, std::size_t) override {}
  bool do_is_equal(const memory_resource& other) const noexcept override { return this == &other; }

  void* buffer_;
  std::size_t size_;
  void* next_;
  std::size_t left_;
  std::vector<Block> blocks_;
};
#endif
}  // namespace pmr

}  // namespace engine
