// SPDX-License-Identifier: MIT
#pragma once
/// SQLite's memory, kept for reuse. Every write of the game-services store
/// (a game's score, an unlock) made SQLite allocate a few blocks and free
/// them again: a record's buffer, a cursor, the journal's map of pages. This
/// build of SQLite has no lookaside memory to serve them, so its blocks are
/// instead kept in free lists by size class and handed out again; once the
/// first write has been made, later ones allocate nothing.

namespace sdk {

/// Routes SQLite's allocations through the free lists. Must come before
/// SQLite's first use in the process (the store calls it before it opens a
/// database); when SQLite has been started already it keeps its own
/// allocator. Sanitizer builds keep SQLite on the plain heap so that its
/// blocks stay checked.
void InstallStoreMemory();

}  // namespace sdk
