// SPDX-License-Identifier: MIT
#pragma once
/// Typed access to the preferences store, keyed by a value of an enumeration
/// and stored under the value's member name ("CurrentSkin", "IsPolicySigned"):
/// the enumeration itself is not part of the key, so equal member names of two
/// enumerations share one stored value.
///
/// Bools are stored as the integers 1 and 0, and only a stored 1 reads as true.
/// Missing keys read as 0, 0, empty text and false. Every call goes straight to
/// the store; nothing is cached. An instance holds nothing.

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "core/enum_traits.h"
#include "engine/preferences.h"
#include "engine/runtime.h"

namespace contrail {

template <class Key>
class GameDataRepository {
 public:
  GameDataRepository() = default;

  static void SaveInt(Key key, int32_t val) {
    WithKeyText(key, [&](std::string_view k) { Store().SetInt(k, val); });
  }
  static void SaveFloat(Key key, float val) {
    WithKeyText(key, [&](std::string_view k) { Store().SetFloat(k, val); });
  }
  static void SaveString(Key key, const std::string& val) {
    WithKeyText(key, [&](std::string_view k) { Store().SetString(k, val); });
  }
  static void SaveBool(Key key, bool val) { SaveInt(key, val ? 1 : 0); }

  static int32_t GetInt(Key key) {
    return WithKeyText(key, [](std::string_view k) { return Store().GetInt(k, 0); });
  }
  static float GetFloat(Key key) {
    return WithKeyText(key, [](std::string_view k) { return Store().GetFloat(k, 0.0f); });
  }
  static std::string GetString(Key key) {
    return WithKeyText(key, [](std::string_view k) { return Store().GetString(k, std::string()); });
  }
  static bool GetBool(Key key) { return GetInt(key) == 1; }

  /// The stored key text of `key`.
  static std::string KeyText(Key key) { return EnumKeyText(key); }

 private:
  static engine::Preferences& Store() { return engine::Runtime::Get().GetPreferences(); }

  // Member names are static texts, so the usual case builds no string.
  template <class F>
  static decltype(auto) WithKeyText(Key key, F&& use) {
    const char* name = ToString(key);
    if (name != nullptr && name[0] != '\0') return use(std::string_view(name));
    const std::string number = std::to_string(static_cast<std::underlying_type_t<Key>>(key));
    return use(std::string_view(number));
  }
};

}  // namespace contrail
