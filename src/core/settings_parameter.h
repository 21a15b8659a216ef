// SPDX-License-Identifier: MIT
#pragma once
/// The keys of the settings that SettingsController stores.

#include <cstdint>

#include "core/enum_traits.h"

namespace contrail {

enum class SettingsParameter : int32_t {
  Music = 0,
  Sound = 1,
  Vibro = 2,
};

/// The member's name as declared; empty for a number that is no member.
constexpr const char* ToString(SettingsParameter value) {
  switch (value) {
    case SettingsParameter::Music:
      return "Music";
    case SettingsParameter::Sound:
      return "Sound";
    case SettingsParameter::Vibro:
      return "Vibro";
  }
  return "";
}

template <>
struct EnumTraits<SettingsParameter> {
  static constexpr const char* Name() { return "SettingsParameter"; }
  static constexpr int32_t Count() { return 3; }
};

}  // namespace contrail
