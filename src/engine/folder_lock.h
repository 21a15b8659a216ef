// SPDX-License-Identifier: MIT
#pragma once
/// Claims a data folder for one running copy of the game. Two advisory locks,
/// both taken without waiting: one on the folder itself, which no change to
/// the files inside can take away (a lock file can be deleted or replaced
/// while its holder runs, and a second copy would then lock the new one),
/// and one on the lock file inside it, which older copies of the game look
/// for. The kernel lets go of both when the holder ends in any way, so a
/// crash never leaves the folder locked.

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
  /// Takes the locks of `folder` (which must exist). InUse when another
  /// running copy holds them; Failed, with `problem` saying what is wrong
  /// (the lock file is a folder, may not be opened, the folder cannot be
  /// locked), when they cannot be taken: nothing is held then, and the
  /// folder must not be used, since nothing keeps a second copy out.
  Result Acquire(const std::string& folder, std::string& problem);
  void Release();
  bool Held() const { return folderFd_ >= 0; }

 private:
  int folderFd_ = -1;
  int fileFd_ = -1;
};

}  // namespace engine
