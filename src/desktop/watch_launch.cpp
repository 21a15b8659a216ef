// SPDX-License-Identifier: MIT
#include "desktop/watch_launch.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

// Plays a recorded game in a second process of this same program. The replay is written into a
// fresh temporary folder, the program is spawned with the file's path, and the caller's thread
// stays in a wait loop, pumping events, until the child ends. The folder is removed once it is no
// longer needed.
extern char** environ;

namespace desktop {

namespace {

/// This program's own file: the watch is the same build as the game whose
/// replay it plays (another build would refuse it).
std::string OwnProgram() {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  // An unreadable link gives an empty string instead of an exception, and the caller reports that
  // as an error.
  return ec ? std::string() : self.string();
}

}  // namespace

bool WatchInOwnWindow(const std::vector<uint8_t>& replay, void (*pump)(), std::string& error) {
  if (replay.empty()) {
    error = "no game has been recorded yet";
    return false;
  }
  const std::string program = OwnProgram();
  if (program.empty()) {
    error = "cannot find the game's own program to watch with";
    return false;
  }
  std::error_code ec;
  std::string folder = (std::filesystem::temp_directory_path(ec) / "contrail-replay-XXXXXX").string();
  // mkdtemp replaces the X's in place, so folder holds the real name afterwards.
  if (!mkdtemp(folder.data())) {
    error = std::string("cannot make a folder for the replay: ") + std::strerror(errno);
    return false;
  }
  const std::string file = (std::filesystem::path(folder) / "watched.replay").string();
  {
    // The inner block closes the stream, so the data is flushed before the child opens the file.
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(replay.data()), static_cast<std::streamsize>(replay.size()));
    if (!out) {
      error = "cannot write the replay to watch (" + file + ")";
      std::filesystem::remove_all(folder, ec);
      return false;
    }
  }
  // Arguments as a vector of the program's own strings: nothing here passes
  // through a shell.
  std::string flag = "--replay";
  char* argv[] = {const_cast<char*>(program.c_str()), flag.data(), const_cast<char*>(file.c_str()), nullptr};
  pid_t child = 0;
  const int failed = posix_spawn(&child, program.c_str(), nullptr, nullptr, argv, environ);
  // posix_spawn returns its error number directly, so strerror takes failed here and not errno.
  if (failed != 0) {
    error = std::string("cannot start the watch screen: ") + std::strerror(failed);
    std::filesystem::remove_all(folder, ec);
    return false;
  }
  int status = 0;
  // With WNOHANG, 0 means the child is still running, which lets pump run about every 30 ms.
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (pump) pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }
  std::filesystem::remove_all(folder, ec);
  if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
    error = "the watch screen refused the replay (status " + std::to_string(WEXITSTATUS(status)) + ")";
    return false;
  }
  return true;
}

}  // namespace desktop
