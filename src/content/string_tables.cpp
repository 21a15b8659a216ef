// SPDX-License-Identifier: MIT
#include "content/string_tables.h"

#include <map>
#include <mutex>

#include "content/data_folder.h"
#include "content/scene_builder.h"

namespace contrail::content {

std::filesystem::path StringsFolder() { return DataFolder() / "assets" / "strings"; }

std::shared_ptr<const engine::StringTable> SharedStringTable(const std::filesystem::path& folder,
                                                             std::string_view tag) {
  static std::mutex mutex;
  static std::map<std::filesystem::path, std::shared_ptr<const engine::StringTable>> tables;
  const std::filesystem::path file = folder / (std::string(tag) + ".json");
  std::lock_guard lock(mutex);
  auto& table = tables[file];
  if (!table) table = engine::StringTable::Load(file, std::string(tag));
  return table;
}

void UseEnglish(engine::Strings& strings) {
  if (strings.Generation() != 0) return;
  try {
    strings.SetEnglish(SharedStringTable(StringsFolder(), engine::kFallbackLanguage));
  } catch (const engine::StringTableError& e) {
    throw SceneDataError(std::string("the game's English texts cannot be read: ") + e.what());
  }
}

bool UseLanguage(engine::Strings& strings, std::string_view tag, std::string& error) {
  UseEnglish(strings);
  if (!engine::IsLanguageTag(tag)) {
    error = "the game has no texts in \"" + std::string(tag) + "\"";
    strings.SetLanguage(nullptr);
    return false;
  }
  try {
    strings.SetLanguage(tag == engine::kFallbackLanguage ? nullptr : SharedStringTable(StringsFolder(), tag));
    return true;
  } catch (const engine::StringTableError& e) {
    error = e.what();
    strings.SetLanguage(nullptr);
    return false;
  }
}

}  // namespace contrail::content
