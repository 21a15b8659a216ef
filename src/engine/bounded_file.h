// SPDX-License-Identifier: MIT
#pragma once
/// Reading a whole input file with a bound on its size, so that no file
/// handed to the game (preferences, designer data, a script) can make it
/// read without end or hold a file of any size in memory.

#include <cstddef>
#include <string>

namespace engine {

/// Reads the regular file at `path` (or, for a descriptor, what it gives
/// until its end) into `out`. False, with `problem` saying what is wrong
/// ("is a folder", "is larger than 1 MB", "cannot be read: ..."), when it is
/// not a regular file, cannot be read or holds more than `limit` bytes.
bool ReadBoundedFile(const std::string& path, size_t limit, std::string& out, std::string& problem);
bool ReadBoundedStream(int fd, size_t limit, std::string& out, std::string& problem);

/// "1 MB", "64 kB", "100 bytes": a limit as a message states it.
std::string SizeText(size_t bytes);

}  // namespace engine
