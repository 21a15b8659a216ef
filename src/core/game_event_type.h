// SPDX-License-Identifier: MIT
#pragma once
/// Names of the twenty platform skins; nothing is keyed by them.

#include <cstdint>

#include "core/enum_traits.h"

namespace contrail {

// Pairs numbered skins with their texts and a count, in the shape generic enumeration code
// expects. Skin N has the number N − 1 here but N + 1 in GameDataKeys (up to skin 20), so 2 means
// PlatformSkin3 here and PlatformSkin1 there. Converting between the two therefore has to go by
// text, not by a cast.
enum class GameEventType : int32_t {
  PlatformSkin1 = 0,
  PlatformSkin2 = 1,
  PlatformSkin3 = 2,
  PlatformSkin4 = 3,
  PlatformSkin5 = 4,
  PlatformSkin6 = 5,
  PlatformSkin7 = 6,
  PlatformSkin8 = 7,
  PlatformSkin9 = 8,
  PlatformSkin10 = 9,
  PlatformSkin11 = 10,
  PlatformSkin12 = 11,
  PlatformSkin13 = 12,
  PlatformSkin14 = 13,
  PlatformSkin15 = 14,
  PlatformSkin16 = 15,
  PlatformSkin17 = 16,
  PlatformSkin18 = 17,
  PlatformSkin19 = 18,
  PlatformSkin20 = 19,
};

/// The member's name as declared; empty for a number that is no member.
constexpr const char* ToString(GameEventType value) {
  // These texts equal those of the same members in GameDataKeys. A GameDataRepository keyed by
  // this enumeration would read and write the same stored values, because the enumeration is no
  // part of the key.
  switch (value) {
    case GameEventType::PlatformSkin1:
      return "PlatformSkin1";
    case GameEventType::PlatformSkin2:
      return "PlatformSkin2";
    case GameEventType::PlatformSkin3:
      return "PlatformSkin3";
    case GameEventType::PlatformSkin4:
      return "PlatformSkin4";
    case GameEventType::PlatformSkin5:
      return "PlatformSkin5";
    case GameEventType::PlatformSkin6:
      return "PlatformSkin6";
    case GameEventType::PlatformSkin7:
      return "PlatformSkin7";
    case GameEventType::PlatformSkin8:
      return "PlatformSkin8";
    case GameEventType::PlatformSkin9:
      return "PlatformSkin9";
    case GameEventType::PlatformSkin10:
      return "PlatformSkin10";
    case GameEventType::PlatformSkin11:
      return "PlatformSkin11";
    case GameEventType::PlatformSkin12:
      return "PlatformSkin12";
    case GameEventType::PlatformSkin13:
      return "PlatformSkin13";
    case GameEventType::PlatformSkin14:
      return "PlatformSkin14";
    case GameEventType::PlatformSkin15:
      return "PlatformSkin15";
    case GameEventType::PlatformSkin16:
      return "PlatformSkin16";
    case GameEventType::PlatformSkin17:
      return "PlatformSkin17";
    case GameEventType::PlatformSkin18:
      return "PlatformSkin18";
    case GameEventType::PlatformSkin19:
      return "PlatformSkin19";
    case GameEventType::PlatformSkin20:
      return "PlatformSkin20";
  }
  // The first number past the end is 20, as PlatformSkin21 has no member here; EnumKeyText turns
  // the empty text into "20".
  return "";
}

template <>
struct EnumTraits<GameEventType> {
  static constexpr const char* Name() { return "GameEventType"; }
  // Numbering starts at 0 and PlatformSkin20 is 19, hence 20.
  static constexpr int32_t Count() { return 20; }
};

}  // namespace contrail
