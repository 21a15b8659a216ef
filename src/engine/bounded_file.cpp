// SPDX-License-Identifier: MIT
#include "engine/bounded_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine {

std::string SizeText(size_t bytes) {
  if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MB";
  if (bytes >= (1u << 10) && bytes % (1u << 10) == 0) return std::to_string(bytes >> 10) + " kB";
  return std::to_string(bytes) + " bytes";
}

bool ReadBoundedStream(int fd, size_t limit, std::string& out, std::string& problem) {
  out.clear();
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      problem = std::string("cannot be read: ") + std::strerror(errno);
      return false;
    }
    if (n == 0) return true;
    if (out.size() + static_cast<size_t>(n) > limit) {
      problem = "is larger than " + SizeText(limit) + ", the most the game reads";
      out.clear();
      return false;
    }
    out.append(buffer, static_cast<size_t>(n));
  }
}

bool ReadBoundedFile(const std::string& path, size_t limit, std::string& out, std::string& problem) {
  out.clear();
  // Non-blocking, so that a named pipe put in the file's place cannot hang
  // the open; a regular file reads the same either way.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    problem = std::string("cannot be read: ") + std::strerror(errno);
    return false;
  }
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0;
  if (!ok) {
    problem = std::string("cannot be read: ") + std::strerror(errno);
  } else if (S_ISDIR(st.st_mode)) {
    ok = false;
    problem = "is a folder, not a file";
  } else if (!S_ISREG(st.st_mode)) {
    ok = false;
    problem = "is not a regular file";
  } else if (static_cast<unsigned long long>(st.st_size) > limit) {
    ok = false;
    problem = "is larger than " + SizeText(limit) + ", the most the game reads";
  } else {
    out.reserve(static_cast<size_t>(st.st_size));
    // The file may grow while it is read: the bound holds for what is read.
    ok = ReadBoundedStream(fd, limit, out, problem);
  }
  ::close(fd);
  return ok;
}

}  // namespace engine
