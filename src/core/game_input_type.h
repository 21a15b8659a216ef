// SPDX-License-Identifier: MIT
#pragma once
/// The key of the stored steering mode.

#include <cstdint>

#include "core/enum_traits.h"

namespace contrail {

enum class GameInputType : int32_t {
  IsJoystickInput = 0,
};

/// The member's name as declared; empty for a number that is no member.
constexpr const char* ToString(GameInputType value) {
  switch (value) {
    case GameInputType::IsJoystickInput:
      return "IsJoystickInput";
  }
  return "";
}

template <>
struct EnumTraits<GameInputType> {
  static constexpr const char* Name() { return "GameInputType"; }
  static constexpr int32_t Count() { return 1; }
};

}  // namespace contrail
