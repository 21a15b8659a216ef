// SPDX-License-Identifier: MIT
#include "content/string_tables.h"

#include <string>

#include "content/data_folder.h"
#include "content/scene_builder.h"

namespace contrail::content {

// Locates the string tables on disk and loads the English one into a Strings that has none yet.
std::filesystem::path StringsFolder() { return DataFolder() / "assets" / "strings"; }

void UseBundledStrings(engine::Strings& strings) {
  if (strings.Generation() != 0) return;
  try {
    const std::filesystem::path folder = StringsFolder();
    // If Shared throws, neither setter has run, so `strings` is left as it was.
    strings.SetEnglish(engine::StringTable::Shared(folder, engine::kFallbackLanguage));
    strings.SetFolder(folder);
  } catch (const engine::StringTableError& e) {
    throw SceneDataError(std::string("the game's English texts cannot be read: ") + e.what());
  }
}

}  // namespace contrail::content
