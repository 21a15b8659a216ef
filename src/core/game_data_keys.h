// SPDX-License-Identifier: MIT
#pragma once
/// Keys of the stored game data (coins, skins, store state), some of which are also
/// event keys on the bus (a skin purchase, a coin change, an object back in its pool).

#include <cstdint>

#include "core/enum_traits.h"

namespace contrail {

// Gives each piece of stored data, and a few bus events, a number, a text and a place in a count.
// GameDataRepository saves under the text from ToString, not under the number, so renaming a
// member cuts it off from values already saved, while renumbering it leaves them reachable. A new
// member needs three edits that agree: the enumerator, its case in ToString, and Count().
enum class GameDataKeys : int32_t {
  Coin = 0,
  CurrentLetter = 1,
  PlatformSkin1 = 2,
  PlatformSkin2 = 3,
  PlatformSkin3 = 4,
  PlatformSkin4 = 5,
  PlatformSkin5 = 6,
  PlatformSkin6 = 7,
  PlatformSkin7 = 8,
  PlatformSkin8 = 9,
  PlatformSkin9 = 10,
  PlatformSkin10 = 11,
  PlatformSkin11 = 12,
  PlatformSkin12 = 13,
  PlatformSkin13 = 14,
  PlatformSkin14 = 15,
  PlatformSkin15 = 16,
  PlatformSkin16 = 17,
  PlatformSkin17 = 18,
  PlatformSkin18 = 19,
  PlatformSkin19 = 20,
  PlatformSkin20 = 21,
  PurchasedItemInStorePosition = 22,
  DidPurchaseInStore = 23,
  CurrentSkin = 24,
  // Skins 1 to 20 sit at their own number plus one (PlatformSkin20 is 21), but this one is 25,
  // since 22 to 24 are taken. Stepping on from PlatformSkin1 by arithmetic would land on
  // PurchasedItemInStorePosition at 22 instead.
  PlatformSkin21 = 25,
  CoinAdded = 26,
  EnemySpawner = 27,
  ObjectReturnedToPool = 28,
};

/// The member's name as declared; empty for a number that is no member.
constexpr const char* ToString(GameDataKeys value) {
  // There is no default label, so a compiler that warns about unhandled enumerators can point out
  // a member left without a case.
  switch (value) {
    case GameDataKeys::Coin:
      return "Coin";
    case GameDataKeys::CurrentLetter:
      return "CurrentLetter";
    case GameDataKeys::PlatformSkin1:
      return "PlatformSkin1";
    case GameDataKeys::PlatformSkin2:
      return "PlatformSkin2";
    case GameDataKeys::PlatformSkin3:
      return "PlatformSkin3";
    case GameDataKeys::PlatformSkin4:
      return "PlatformSkin4";
    case GameDataKeys::PlatformSkin5:
      return "PlatformSkin5";
    case GameDataKeys::PlatformSkin6:
      return "PlatformSkin6";
    case GameDataKeys::PlatformSkin7:
      return "PlatformSkin7";
    case GameDataKeys::PlatformSkin8:
      return "PlatformSkin8";
    case GameDataKeys::PlatformSkin9:
      return "PlatformSkin9";
    case GameDataKeys::PlatformSkin10:
      return "PlatformSkin10";
    case GameDataKeys::PlatformSkin11:
      return "PlatformSkin11";
    case GameDataKeys::PlatformSkin12:
      return "PlatformSkin12";
    case GameDataKeys::PlatformSkin13:
      return "PlatformSkin13";
    case GameDataKeys::PlatformSkin14:
      return "PlatformSkin14";
    case GameDataKeys::PlatformSkin15:
      return "PlatformSkin15";
    case GameDataKeys::PlatformSkin16:
      return "PlatformSkin16";
    case GameDataKeys::PlatformSkin17:
      return "PlatformSkin17";
    case GameDataKeys::PlatformSkin18:
      return "PlatformSkin18";
    case GameDataKeys::PlatformSkin19:
      return "PlatformSkin19";
    case GameDataKeys::PlatformSkin20:
      return "PlatformSkin20";
    case GameDataKeys::PurchasedItemInStorePosition:
      return "PurchasedItemInStorePosition";
    case GameDataKeys::DidPurchaseInStore:
      return "DidPurchaseInStore";
    case GameDataKeys::CurrentSkin:
      return "CurrentSkin";
    case GameDataKeys::PlatformSkin21:
      return "PlatformSkin21";
    case GameDataKeys::CoinAdded:
      return "CoinAdded";
    case GameDataKeys::EnemySpawner:
      return "EnemySpawner";
    case GameDataKeys::ObjectReturnedToPool:
      return "ObjectReturnedToPool";
  }
  // Reached by a value cast from a number outside the list, such as 29; EnumKeyText and the
  // repository then take the decimal text "29" as the key.
  return "";
}

template <>
struct EnumTraits<GameDataKeys> {
  static constexpr const char* Name() { return "GameDataKeys"; }
  // One more than the highest number, ObjectReturnedToPool at 28.
  static constexpr int32_t Count() { return 29; }
};

}  // namespace contrail
