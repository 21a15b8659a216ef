// SPDX-License-Identifier: MIT
#include "app/data_home.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/game_session.h"

namespace contrail::app {

// Settles which folder holds a run's files: one chosen from the environment and the user database,
// or a temporary one made fresh and deleted afterwards. DataDirFrom weighs only the values it is
// handed; DefaultDataDir gathers them and turns an empty answer into a SetupError. A
// ScratchDataFolder ties its folder's life to its own.
std::string DataDirFrom(const char* xdgDataHome, const char* home, const std::string& userHome) {
  if (xdgDataHome && xdgDataHome[0] == '/') return std::string(xdgDataHome) + "/contrail";
  if (home && *home) return std::string(home) + "/.local/share/contrail";
  if (!userHome.empty()) return userHome + "/.local/share/contrail";
  return {};
}

std::string DefaultDataDir() {
  std::string userHome;
  const char* home = std::getenv("HOME");
  if (!home || !*home) {
    // getpwuid_r, since another thread may be reading the user database too.
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when the system states no limit, hence the fallback size.
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // A user without an entry can give 0 with found still null, so both are tested. pw_dir points
    // into buffer and is copied out before buffer goes.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir && found->pw_dir[0] == '/')
      userHome = found->pw_dir;
  }
  std::string dir = DataDirFrom(std::getenv("XDG_DATA_HOME"), home, userHome);
  if (dir.empty())
    throw SetupError(
        "cannot find a data folder: HOME is not set and the user database has no home folder for this user; "
        "set HOME or XDG_DATA_HOME, or give --data-dir DIR");
  return dir;
}

void CheckDataDirPath(const std::string& dataDir) {
  if (dataDir.empty()) throw SetupError("--data-dir: expected a folder, not an empty path");
  std::error_code ec;
  const std::string absolute = std::filesystem::absolute(dataDir, ec).lexically_normal().string();
  // The ending "/game_services.db-journal" takes 25 of 512 bytes, so 487 passes and 488 throws. If
  // absolute fails, the length goes unchecked.
  if (!ec && absolute.size() > kMaxDataDirLength)
    throw SetupError(
        dataDir.substr(0, 40) + "...: the data folder's path is " + std::to_string(absolute.size()) +
        " characters long; the game's files need one of at most " + std::to_string(kMaxDataDirLength));
}

ScratchDataFolder::ScratchDataFolder() {
  std::error_code ec;
  const std::filesystem::path tmp = std::filesystem::temp_directory_path(ec);
  std::string pattern = ((ec ? std::filesystem::path("/tmp") : tmp) / "contrail-run-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr)
    throw SetupError(pattern + ": cannot make the run's own data folder: " + std::strerror(errno) +
                     "; set TMPDIR to a writable folder, or give --data-dir DIR");
  // mkdtemp has replaced the X's in place, so pattern now holds the real name.
  path_ = pattern;
}

ScratchDataFolder::~ScratchDataFolder() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

}  // namespace contrail::app
