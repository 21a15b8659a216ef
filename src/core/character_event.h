// SPDX-License-Identifier: MIT
#pragma once
/// What happens to a character: its death and its reset for reuse.

#include <cstdint>

#include "core/enum_traits.h"

namespace contrail {

enum class CharacterEvent : int32_t {
  CharacterDied = 0,
  CharacterResetDefault = 1,
};

/// The member's name as declared; empty for a number that is no member.
constexpr const char* ToString(CharacterEvent value) {
  switch (value) {
    case CharacterEvent::CharacterDied:
      return "CharacterDied";
    case CharacterEvent::CharacterResetDefault:
      return "CharacterResetDefault";
  }
  return "";
}

template <>
struct EnumTraits<CharacterEvent> {
  static constexpr const char* Name() { return "CharacterEvent"; }
  static constexpr int32_t Count() { return 2; }
};

}  // namespace contrail
