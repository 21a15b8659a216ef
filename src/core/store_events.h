// SPDX-License-Identifier: MIT
#pragma once
/// The store's news: skins given for free, cells selected and items bought.

#include <cstdint>

#include "core/enum_traits.h"

namespace contrail {

enum class StoreEvents : int32_t {
  FreeSkinGiven = 0,
  StorePositionSelected = 1,
  ItemPurchased = 2,
};

/// The member's name as declared; empty for a number that is no member.
constexpr const char* ToString(StoreEvents value) {
  switch (value) {
    case StoreEvents::FreeSkinGiven:
      return "FreeSkinGiven";
    case StoreEvents::StorePositionSelected:
      return "StorePositionSelected";
    case StoreEvents::ItemPurchased:
      return "ItemPurchased";
  }
  return "";
}

template <>
struct EnumTraits<StoreEvents> {
  static constexpr const char* Name() { return "StoreEvents"; }
  static constexpr int32_t Count() { return 3; }
};

}  // namespace contrail
