#pragma once
/// Claims a data folder for one running copy of the game: an advisory lock
/// on a lock file inside it. The kernel lets go of the lock when the holder
/// ends in any way, so a crash never leaves the folder locked.

#include <string>

namespace engine {

class FolderLock {
 public:
  static constexpr const char* kFileName = "contrail.lock";

  FolderLock() = default;
  ~FolderLock() { Release(); }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  enum class Result { Held, InUse, Failed };
  /// Takes the lock of `folder` (which must exist) without waiting. InUse
  /// when another running copy holds it; Failed, with `problem` set, when the
  /// lock file cannot be made (the folder then goes unguarded).
  Result Acquire(const std::string& folder, std::string& problem);
  void Release();
  bool Held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace engine
