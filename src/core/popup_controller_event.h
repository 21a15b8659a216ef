// SPDX-License-Identifier: MIT
#pragma once
/// What the popup controller reports: a popup has been closed.

#include <cstdint>

#include "core/enum_traits.h"

namespace contrail {

enum class PopupControllerEvent : int32_t {
  OnBack = 0,
};

/// The member's name as declared; empty for a number that is no member.
constexpr const char* ToString(PopupControllerEvent value) {
  switch (value) {
    case PopupControllerEvent::OnBack:
      return "OnBack";
  }
  return "";
}

template <>
struct EnumTraits<PopupControllerEvent> {
  static constexpr const char* Name() { return "PopupControllerEvent"; }
  static constexpr int32_t Count() { return 1; }
};

}  // namespace contrail
