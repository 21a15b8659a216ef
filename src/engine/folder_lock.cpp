#include "engine/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine {

FolderLock::Result FolderLock::Acquire(const std::string& folder, std::string& problem) {
  Release();
  const std::string path = folder + "/" + kFileName;
  // Never through a link: the lock file is the game's own.
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0 && errno == ELOOP) {
    // A link the game did not make stands in its place: it goes, and the
    // game makes its own file.
    ::unlink(path.c_str());
    fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  }
  if (fd < 0) {
    problem = path + ": cannot make the lock file: " + std::strerror(errno);
    return Result::Failed;
  }
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    const int error = errno;
    ::close(fd);
    if (error == EWOULDBLOCK) return Result::InUse;
    problem = path + ": cannot lock: " + std::strerror(error);
    return Result::Failed;
  }
  fd_ = fd;
  return Result::Held;
}

void FolderLock::Release() {
  if (fd_ < 0) return;
  ::close(fd_);  // closing the only descriptor lets go of the lock
  fd_ = -1;
}

}  // namespace engine
