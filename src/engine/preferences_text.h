// SPDX-License-Identifier: MIT
#pragma once
/// The text of the preferences file: read in one pass, without a JSON tree,
/// and written by hand, so that both cost time in proportion to the file
/// (a tree costs far more: its objects, and an ordered tree's inserts that
/// each look through every key before them).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace engine {

using PreferenceValue = std::variant<int32_t, float, std::string>;
using PreferenceMap = std::map<std::string, PreferenceValue, std::less<>>;

struct PreferencesReadRules {
  /// An int below its bound under its key is a damaged value.
  std::vector<std::pair<std::string, int32_t>> lowerBounds;
  /// The most keys kept that are not the game's own: past it, such keys go
  /// to the overflow text instead (the game's own are always kept).
  size_t maxKeys = 0;
  /// The game's own keys (none when empty).
  std::function<bool(std::string_view)> isGameKey;
};

struct PreferencesReadResult {
  struct BelowBound {
    std::string key;
    int32_t value;
    int32_t min;
  };
  /// Ints left out for being below their bound.
  std::vector<BelowBound> below;
  /// Keys kept that are not the game's own.
  size_t otherKeys = 0;
  /// The keys beyond the bound, as a preferences file of their own (empty
  /// when there were none), and how many.
  std::string overflow;
  size_t overflowCount = 0;
};

/// Reads `text` as a preferences file into `out`; throws std::runtime_error
/// saying what is wrong (not JSON, not of the file's shape).
void ReadPreferencesText(const std::string& text, const PreferencesReadRules& rules, PreferenceMap& out,
                         PreferencesReadResult& result);

/// Replaces `out` with the file's text for `values` (keys in the map's order,
/// floats as their shortest text): byte for byte the compact dump of the
/// JSON library, which older copies of the game wrote.
void WritePreferencesText(const PreferenceMap& values, std::string& out);

/// A float as the file stores it: the double that prints shortest while
/// still reading back as `f`.
double FloatForJson(float f);

}  // namespace engine
