// SPDX-License-Identifier: MIT
#pragma once
/// Announcements of the loaded music, sound and vibration settings.

#include <cstdint>

#include "core/enum_traits.h"

namespace contrail {

enum class SettingEvent : int32_t {
  IsMusicEnabledValueChanged = 0,
  IsSoundEnabledValueChanged = 1,
  IsVibroEnabledValueChanged = 2,
};

/// The member's name as declared; empty for a number that is no member.
constexpr const char* ToString(SettingEvent value) {
  switch (value) {
    case SettingEvent::IsMusicEnabledValueChanged:
      return "IsMusicEnabledValueChanged";
    case SettingEvent::IsSoundEnabledValueChanged:
      return "IsSoundEnabledValueChanged";
    case SettingEvent::IsVibroEnabledValueChanged:
      return "IsVibroEnabledValueChanged";
  }
  return "";
}

template <>
struct EnumTraits<SettingEvent> {
  static constexpr const char* Name() { return "SettingEvent"; }
  static constexpr int32_t Count() { return 3; }
};

}  // namespace contrail
