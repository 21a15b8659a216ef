// SPDX-License-Identifier: MIT
#pragma once
/// The game's string tables in its data folder (assets/strings/TAG.json).

#include <filesystem>

#include "engine/strings.h"

namespace contrail::content {

/// assets/strings of the game's data folder.
std::filesystem::path StringsFolder();

/// Gives `strings` the bundled tables' folder and the English table, when it
/// has no table yet; throws SceneDataError when English cannot be read, as
/// the game has nothing to show without it.
void UseBundledStrings(engine::Strings& strings);

}  // namespace contrail::content
