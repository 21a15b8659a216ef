// SPDX-License-Identifier: MIT
#include "content/data_folder.h"

#include <cstdlib>

#include "content/scene_builder.h"

namespace contrail::content {

// Finds the game's data folder by listing candidate folders and taking the first that holds
// assets/scene.json. DataFolder drives the other two functions: it collects the environment
// variable and the program's path, has them turned into candidates, and keeps the winner in a
// static for later calls.
std::vector<std::filesystem::path> DataFolderCandidates(const char* envDataDir,
                                                        const std::filesystem::path& programFile) {
  if (envDataDir && *envDataDir) return {std::filesystem::path(envDataDir)};
  std::vector<std::filesystem::path> out;
  if (!programFile.empty()) {
    const std::filesystem::path dir = programFile.parent_path();
    out.push_back(dir);
    // The ".." is folded as text, without touching the disk, so a folder that does not exist is no
    // error here.
    out.push_back((dir / ".." / "share" / "contrail").lexically_normal());
  }
  return out;
}

std::filesystem::path FindDataFolder(const std::vector<std::filesystem::path>& candidates) {
  std::string looked;
  for (const std::filesystem::path& dir : candidates) {
    std::error_code ec;
    // With an error code, a missing or unreadable folder counts as a miss and the search goes on.
    if (std::filesystem::is_regular_file(dir / "assets" / "scene.json", ec)) {
      const std::filesystem::path found = std::filesystem::weakly_canonical(dir, ec);
      return ec ? dir : found;
    }
    looked += (looked.empty() ? "" : ", ") + dir.string();
  }
  if (looked.empty()) looked = "nowhere (the program's own location is unknown)";
  throw SceneDataError("cannot find the game's data (assets/scene.json): looked in " + looked +
                       "; set CONTRAIL_DATA_DIR to the folder that holds assets/ and docs/");
}

const std::filesystem::path& DataFolder() {
  // A failed search throws out of the initialiser, so the next call searches again.
  static const std::filesystem::path found = [] {
#ifdef __EMSCRIPTEN__
    // The page loads the game's data into its virtual file system at /game.
    const char* fallback = "/game";
#else
    const char* fallback = nullptr;
#endif
    std::error_code ec;
    // Where this link cannot be read, the path is cleared and no folder is derived from the
    // program.
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) self.clear();
    const char* env = std::getenv("CONTRAIL_DATA_DIR");
    return FindDataFolder(DataFolderCandidates(env && *env ? env : fallback, self));
  }();
  return found;
}

}  // namespace contrail::content
