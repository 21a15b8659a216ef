// SPDX-License-Identifier: MIT
#pragma once
/// A full disk, even for root: while alive, no file of this process may grow
/// past `bytes`; writes beyond fail with EFBIG instead of raising a signal.

#include <sys/resource.h>

#include <csignal>

namespace contrail::test {

struct FullDisk {
  explicit FullDisk(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &old);
    previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = old;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FullDisk() {
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);
  }
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;
  rlimit old{};
  void (*previous)(int) = nullptr;
};

}  // namespace contrail::test
