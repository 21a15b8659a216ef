#pragma once
/// The names of the game's popups.

#include <cstdint>

#include "core/enum_traits.h"

namespace contrail {

enum class PopupTitle : int32_t {
  Settings = 0,
  Store = 1,
  GameOver = 2,
  Restart = 3,
  Policy = 4,
};

/// The member's name as declared; empty for a number that is no member.
constexpr const char* ToString(PopupTitle value) {
  switch (value) {
    case PopupTitle::Settings:
      return "Settings";
    case PopupTitle::Store:
      return "Store";
    case PopupTitle::GameOver:
      return "GameOver";
    case PopupTitle::Restart:
      return "Restart";
    case PopupTitle::Policy:
      return "Policy";
  }
  return "";
}

template <>
struct EnumTraits<PopupTitle> {
  static constexpr const char* Name() { return "PopupTitle"; }
  static constexpr int32_t Count() { return 5; }
};

}  // namespace contrail
