// SPDX-License-Identifier: MIT
#pragma once
/// Where a run keeps the player's saves: the desktop game's folder under the
/// user's home, or a scratch folder of a headless run's own.

#include <filesystem>
#include <string>

namespace contrail::app {

/// The user's data folder for the game, from the values of XDG_DATA_HOME and
/// HOME (null or empty when unset) and the home folder of the user database
/// (empty when it has none): $XDG_DATA_HOME/contrail when that is an absolute
/// path (a relative one is ignored, as the XDG rules say), else
/// HOME/.local/share/contrail, else the user database's home in its place.
/// Empty when none of them gives a folder.
std::string DataDirFrom(const char* xdgDataHome, const char* home, const std::string& userHome);

/// DataDirFrom this process's environment and user database. Throws
/// SetupError saying what to set when there is no home to be found.
std::string DefaultDataDir();

/// The longest data folder path (made absolute) the game can keep its files
/// in: SQLite's Unix files take paths of at most 512 bytes, and the longest
/// one it makes there is the game-services database's journal.
inline constexpr size_t kMaxDataDirLength = 512 - (sizeof("/game_services.db-journal") - 1);

/// Throws SetupError when the data folder's path is empty or too long for
/// the game's files.
void CheckDataDirPath(const std::string& dataDir);

/// A new, empty folder under the system's temporary folder (TMPDIR), made for
/// one headless run and removed with all it holds when the run ends, so a run
/// given no --data-dir never touches the player's saves.
class ScratchDataFolder {
 public:
  ScratchDataFolder();  // throws SetupError when it cannot be made
  ~ScratchDataFolder();
  ScratchDataFolder(const ScratchDataFolder&) = delete;
  ScratchDataFolder& operator=(const ScratchDataFolder&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace contrail::app
