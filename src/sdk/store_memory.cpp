#include "sdk/store_memory.h"

#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>

#if defined(__SANITIZE_ADDRESS__)
#define SDK_STORE_PLAIN_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SDK_STORE_PLAIN_HEAP 1
#endif
#endif

namespace sdk {

#if !defined(SDK_STORE_PLAIN_HEAP)
namespace {

// Each block starts with its size class and its usable size; 16 bytes keep
// what follows as aligned as malloc's own blocks.
struct StoreBlockHeader {
  int64_t sizeClass;  // -1: a large block, straight from malloc
  int64_t usable;
};
static_assert(sizeof(StoreBlockHeader) == 16);

constexpr size_t kStoreSmallestBlock = 32;
// 32 bytes … 64 KiB; larger blocks go straight to malloc and back.
constexpr int kStoreSizeClasses = 12;

struct StoreFreeBlock {
  StoreFreeBlock* next;
};

struct StoreFreeLists {
  std::mutex mutex;
  StoreFreeBlock* heads[kStoreSizeClasses] = {};
};

StoreFreeLists& StoreFreeListsInstance() {
  // Never destroyed: SQLite may free into it at exit.
  static StoreFreeLists* lists = new StoreFreeLists();
  return *lists;
}

int StoreSizeClass(size_t size) {
  size_t block = kStoreSmallestBlock;
  for (int c = 0; c < kStoreSizeClasses; ++c, block *= 2)
    if (size <= block) return c;
  return -1;
}

StoreBlockHeader* HeaderOf(void* memory) {
  return reinterpret_cast<StoreBlockHeader*>(static_cast<char*>(memory) - sizeof(StoreBlockHeader));
}

void* StoreMalloc(int n) {
  if (n <= 0) return nullptr;
  const size_t size = static_cast<size_t>(n);
  const int c = StoreSizeClass(size);
  if (c >= 0) {
    StoreFreeLists& lists = StoreFreeListsInstance();
    std::lock_guard lock(lists.mutex);
    if (StoreFreeBlock* block = lists.heads[c]) {
      lists.heads[c] = block->next;
      return block;
    }
  }
  const size_t usable = c >= 0 ? kStoreSmallestBlock << c : (size + 7) & ~size_t{7};
  auto* header = static_cast<StoreBlockHeader*>(std::malloc(sizeof(StoreBlockHeader) + usable));
  if (!header) return nullptr;
  header->sizeClass = c;
  header->usable = static_cast<int64_t>(usable);
  return header + 1;
}

void StoreFree(void* memory) {
  if (!memory) return;
  StoreBlockHeader* header = HeaderOf(memory);
  if (header->sizeClass < 0) {
    std::free(header);
    return;
  }
  StoreFreeLists& lists = StoreFreeListsInstance();
  std::lock_guard lock(lists.mutex);
  auto* block = static_cast<StoreFreeBlock*>(memory);
  block->next = lists.heads[header->sizeClass];
  lists.heads[header->sizeClass] = block;
}

int StoreSize(void* memory) { return memory ? static_cast<int>(HeaderOf(memory)->usable) : 0; }

void* StoreRealloc(void* memory, int n) {
  if (!memory) return StoreMalloc(n);
  const int have = StoreSize(memory);
  if (n <= have) return memory;
  void* moved = StoreMalloc(n);
  if (!moved) return nullptr;
  std::memcpy(moved, memory, static_cast<size_t>(have));
  StoreFree(memory);
  return moved;
}

int StoreRoundup(int n) {
  const int c = n > 0 ? StoreSizeClass(static_cast<size_t>(n)) : 0;
  return c >= 0 ? static_cast<int>(kStoreSmallestBlock << c) : (n + 7) & ~7;
}

int StoreInit(void*) { return SQLITE_OK; }
void StoreShutdown(void*) {}

}  // namespace
#endif

void InstallStoreMemory() {
#if !defined(SDK_STORE_PLAIN_HEAP)
  static std::once_flag installed;
  std::call_once(installed, [] {
    static const sqlite3_mem_methods methods = {StoreMalloc, StoreFree, StoreRealloc, StoreSize,
                                                StoreRoundup, StoreInit, StoreShutdown, nullptr};
    StoreFreeListsInstance();
    // Refused (SQLITE_MISUSE) when SQLite has been started already: it then
    // keeps the allocator it has.
    sqlite3_config(SQLITE_CONFIG_MALLOC, &methods);
  });
#endif
}

}  // namespace sdk
