// SPDX-License-Identifier: MIT
#include "sdk/store_memory.h"

#include <sqlite3.h>

#include <cstddef>
#include <cstring>
#include <mutex>

#include "engine/library_heap.h"

namespace sdk {

#if !defined(ENGINE_PLAIN_HEAP)
namespace {

engine::LibraryHeap& StoreBlocks() {
  // Never destroyed: SQLite may free into it at exit.
  static engine::LibraryHeap* heap = new engine::LibraryHeap();
  return *heap;
}

// SQLite runs on the main thread and on the disk writer's: its blocks are
// handed out under a lock of their own.
std::mutex& StoreBlocksMutex() {
  static std::mutex* mutex = new std::mutex();
  return *mutex;
}

void* StoreMalloc(int n) {
  if (n <= 0) return nullptr;
  std::lock_guard lock(StoreBlocksMutex());
  return StoreBlocks().Allocate(static_cast<size_t>(n));
}
void StoreFree(void* memory) {
  std::lock_guard lock(StoreBlocksMutex());
  StoreBlocks().Release(memory);
}
int StoreSize(void* memory) { return static_cast<int>(engine::LibraryHeap::UsableSize(memory)); }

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
  return static_cast<int>(engine::LibraryHeap::RoundUp(n > 0 ? static_cast<size_t>(n) : 0));
}

int StoreInit(void*) { return SQLITE_OK; }
void StoreShutdown(void*) {}

}  // namespace
#endif

void InstallStoreMemory() {
#if !defined(ENGINE_PLAIN_HEAP)
  static std::once_flag installed;
  std::call_once(installed, [] {
    static const sqlite3_mem_methods methods = {StoreMalloc,  StoreFree, StoreRealloc,  StoreSize,
                                                StoreRoundup, StoreInit, StoreShutdown, nullptr};
    StoreBlocks();
    // Refused (SQLITE_MISUSE) when SQLite has been started already: it then
    // keeps the allocator it has.
    sqlite3_config(SQLITE_CONFIG_MALLOC, &methods);
  });
#endif
}

}  // namespace sdk
