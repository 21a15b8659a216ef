// SPDX-License-Identifier: MIT
#pragma once
/// Where the game's data (assets/ with the designer data, docs/ with the
/// policy pages) is found when the program starts. Nothing about the machine
/// that built the game is compiled in.

#include <filesystem>
#include <string>
#include <vector>

namespace contrail::content {

/// The folders that may hold the game's data, in the order they are tried:
/// only `envDataDir` when it is set (CONTRAIL_DATA_DIR), else the program's
/// own folder (the build tree links assets/ and docs/ beside the program),
/// then ../share/contrail from it (an installed game: /usr/games/contrail
/// reads /usr/share/contrail).
std::vector<std::filesystem::path> DataFolderCandidates(const char* envDataDir,
                                                        const std::filesystem::path& programFile);

/// The first of `candidates` that holds assets/scene.json; throws
/// SceneDataError naming every place it looked when none does.
std::filesystem::path FindDataFolder(const std::vector<std::filesystem::path>& candidates);

/// The game's data folder for this process (found once, from CONTRAIL_DATA_DIR
/// and /proc/self/exe); throws SceneDataError when it cannot be found.
const std::filesystem::path& DataFolder();

}  // namespace contrail::content
