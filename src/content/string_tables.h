// SPDX-License-Identifier: MIT
#pragma once
/// The game's string tables in its data folder (assets/strings/<tag>.json),
/// read once per process and shared by every session that uses them.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "engine/strings.h"

namespace contrail::content {

/// assets/strings of the game's data folder.
std::filesystem::path StringsFolder();

/// The table of language `tag` from `folder`, parsed at its first use and
/// kept; throws engine::StringTableError. Safe from several threads.
std::shared_ptr<const engine::StringTable> SharedStringTable(const std::filesystem::path& folder,
                                                             std::string_view tag);

/// Gives `strings` the English table when it has none yet; throws
/// SceneDataError when the bundled English table cannot be read, as the game
/// has nothing to show without it.
void UseEnglish(engine::Strings& strings);

/// Switches `strings` to language `tag` (English beneath it). A tag the game
/// does not ship, or a table that cannot be read, leaves English, and
/// `error` says why; returns whether the language is now `tag`.
bool UseLanguage(engine::Strings& strings, std::string_view tag, std::string& error);

}  // namespace contrail::content
