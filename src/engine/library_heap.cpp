// SPDX-License-Identifier: MIT
#include "engine/library_heap.h"

#include "engine/detail/block_free_lists.h"

namespace engine {

// Passes allocations and releases to the free lists this heap owns; the size queries need no
// instance.
LibraryHeap::LibraryHeap() : lists_(std::make_unique<detail::BlockFreeLists>()) {}
// Defaulted here because unique_ptr can delete BlockFreeLists only where its type is complete.
LibraryHeap::~LibraryHeap() = default;

void* LibraryHeap::Allocate(size_t size) { return lists_->Allocate(size); }
void LibraryHeap::Release(void* block) { lists_->Release(block); }
size_t LibraryHeap::UsableSize(const void* block) { return detail::BlockFreeLists::UsableSize(block); }
size_t LibraryHeap::RoundUp(size_t size) { return detail::BlockFreeLists::RoundUp(size); }

}  // namespace engine
