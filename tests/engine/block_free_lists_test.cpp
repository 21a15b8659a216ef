// SPDX-License-Identifier: MIT
#include "engine/detail/block_free_lists.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using engine::detail::BlockFreeLists;

// Exercises an allocator that rounds requests up to size classes and reuses released blocks. The
// first test goes through sizes on both sides of class limits, filling each block to its usable
// size before giving it back. The second checks reuse within a class and that live blocks stay
// apart.
TEST(BlockFreeLists, HandsOutAlignedBlocksBigEnoughForWhatWasAsked) {
  BlockFreeLists lists;
  for (size_t size :
       {size_t{1}, size_t{32}, size_t{33}, size_t{4096}, size_t{65536}, size_t{65537}, size_t{300000}}) {
    void* block = lists.Allocate(size);
    ASSERT_NE(block, nullptr) << size;
    EXPECT_GE(BlockFreeLists::UsableSize(block), size);
    EXPECT_EQ(BlockFreeLists::UsableSize(block), BlockFreeLists::RoundUp(size));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u) << size;
    std::memset(block, 0xab, BlockFreeLists::UsableSize(block));
    lists.Release(block);
  }
  EXPECT_EQ(BlockFreeLists::UsableSize(nullptr), 0u);
  lists.Release(nullptr);
}

TEST(BlockFreeLists, ABlockGivenBackIsHandedOutAgainForASizeOfItsClass) {
  BlockFreeLists lists;
  // More blocks than one chunk holds, so the class is refilled on the way.
  std::vector<void*> blocks;
  for (int i = 0; i < 100; ++i) blocks.push_back(lists.Allocate(48));
  void* last = blocks.back();
  lists.Release(last);
  // 48 and 64 bytes share a class, and the block released last is handed out first.
  EXPECT_EQ(lists.Allocate(64), last);
  EXPECT_NE(lists.Allocate(64), last);
  // Distinct blocks never overlap.
  for (size_t i = 0; i + 1 < blocks.size(); ++i) std::memset(blocks[i], static_cast<int>(i), 64);
  for (size_t i = 0; i + 1 < blocks.size(); ++i)
    EXPECT_EQ(static_cast<unsigned char*>(blocks[i])[63], i) << i;
}

}  // namespace
