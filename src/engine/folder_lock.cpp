// SPDX-License-Identifier: MIT
#include "engine/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine {

namespace {

enum class Lock { Taken, Busy, Error };

Lock TryLock(int fd, int& error) {
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    error = errno;
    return error == EWOULDBLOCK ? Lock::Busy : Lock::Error;
  }
  return Lock::Taken;
}

}  // namespace

FolderLock::Result FolderLock::Acquire(const std::string& folder, std::string& problem) {
  Release();
  // The folder first: whatever happens to the lock file later, a second
  // copy finds the folder itself locked.
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) {
    problem = folder + ": cannot open the data folder to lock it: " + std::strerror(errno);
    return Result::Failed;
  }
  int error = 0;
  switch (TryLock(dir, error)) {
    case Lock::Taken:
      break;
    case Lock::Busy:
      ::close(dir);
      return Result::InUse;
    case Lock::Error:
      ::close(dir);
      problem = folder + ": cannot lock the data folder: " + std::strerror(error);
      return Result::Failed;
  }

  const std::string path = folder + "/" + kFileName;
  // Never through a link: the lock file is the game's own.
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
  if (fd < 0 && errno == ELOOP) {
    // A link the game did not make stands in its place: it goes, and the
    // game makes its own file.
    ::unlink(path.c_str());
    fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
  }
  struct stat st {};
  if (fd < 0) {
    const int openError = errno;
    if (openError == EISDIR)
      problem = path + ": the lock file is a folder; remove it so the game can lock its data folder";
    else
      problem = path + ": cannot make the lock file: " + std::strerror(openError);
  } else if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    problem = path + ": the lock file is not a regular file; remove it so the game can lock its data folder";
  } else {
    switch (TryLock(fd, error)) {
      case Lock::Taken:
        folderFd_ = dir;
        fileFd_ = fd;
        return Result::Held;
      case Lock::Busy:
        ::close(fd);
        ::close(dir);
        return Result::InUse;
      case Lock::Error:
        problem = path + ": cannot lock the lock file: " + std::strerror(error);
        break;
    }
  }
  if (fd >= 0) ::close(fd);
  ::close(dir);
  return Result::Failed;
}

void FolderLock::Release() {
  // Closing the only descriptor of each lets go of its lock.
  if (fileFd_ >= 0) ::close(fileFd_);
  if (folderFd_ >= 0) ::close(folderFd_);
  fileFd_ = -1;
  folderFd_ = -1;
}

}  // namespace engine
