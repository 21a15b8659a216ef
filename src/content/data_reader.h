// SPDX-License-Identifier: MIT
#pragma once
/// A checked view of one JSON object of the designer data: every read names
/// the key, checks its type and range, and a bad or missing value throws
/// SceneDataError with the value's path ("SpawnEnemyController.radius: …").

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "content/scene_builder.h"
#include "core/enum_traits.h"
#include "engine/math.h"

namespace contrail::content {

class DataReader {
 public:
  /// `value` must outlive the reader; `path` is where it sits in the file
  /// (empty for the file's top level).
  DataReader(const nlohmann::json& value, std::string path);

  const std::string& Path() const { return path_; }
  /// The path of `key` inside this object.
  std::string PathOf(const std::string& key) const;
  bool Has(const char* key) const;

  float Number(const char* key, float lo, float hi);
  /// As Number, or `def` when the key is absent.
  float NumberOr(const char* key, float lo, float hi, float def);
  int32_t Integer(const char* key, int32_t lo, int32_t hi);
  bool Flag(const char* key);
  /// A text; `maxLength` keeps names and ids sane.
  std::string Text(const char* key, bool allowEmpty = true, size_t maxLength = 200);
  /// Two numbers, each within lo … hi: [x, y].
  engine::Vec2 Pair(const char* key, float lo, float hi);
  engine::Vec3 Triple(const char* key, float lo, float hi);
  /// Red, green, blue and alpha, each 0 … 1.
  engine::Vec4 Colour(const char* key);

  /// A member of `names` (the enumeration's own names); returns its index.
  int Choice(const char* key, const std::vector<std::string>& names);

  /// A nested object.
  DataReader Object(const char* key);
  /// An array of objects, with at least `minCount` and at most `maxCount` of them.
  std::vector<DataReader> Objects(const char* key, size_t minCount, size_t maxCount);
  /// An array of whole numbers, each within lo … hi.
  std::vector<int32_t> Integers(const char* key, size_t minCount, size_t maxCount, int32_t lo, int32_t hi);
  /// An array of texts.
  std::vector<std::string> Texts(const char* key, size_t minCount, size_t maxCount, bool allowEmpty = false);

  /// Throws for the first key of the object that was never read: a typo, or
  /// a value the game does not know.
  void Finish() const;

  [[noreturn]] void Fail(const std::string& key, const std::string& expected) const;
  [[noreturn]] static void FailAt(const std::string& path, const std::string& expected);

 private:
  const nlohmann::json& Get(const char* key);
  void Mark(const char* key);

  const nlohmann::json& value_;
  std::string path_;
  std::vector<std::string> read_;
};

/// "from 0 to 60", with the bounds as short as they print.
std::string RangeText(double lo, double hi);

/// The member of enumeration E named `name`; false when there is none.
template <class E>
bool ParseEnum(const std::string& name, E& out) {
  for (int32_t i = 0; i < EnumTraits<E>::Count(); ++i) {
    const char* n = ToString(static_cast<E>(i));
    if (n != nullptr && name == n) {
      out = static_cast<E>(i);
      return true;
    }
  }
  return false;
}

/// Every member name of enumeration E, in order.
template <class E>
std::vector<std::string> EnumNames() {
  std::vector<std::string> names;
  for (int32_t i = 0; i < EnumTraits<E>::Count(); ++i) {
    const char* n = ToString(static_cast<E>(i));
    if (n != nullptr && n[0] != '\0') names.emplace_back(n);
  }
  return names;
}

/// Reads an enumeration value by its member name.
template <class E>
E ReadEnum(DataReader& reader, const char* key) {
  const std::vector<std::string> names = EnumNames<E>();
  E value{};
  ParseEnum(names[static_cast<size_t>(reader.Choice(key, names))], value);
  return value;
}

}  // namespace contrail::content
