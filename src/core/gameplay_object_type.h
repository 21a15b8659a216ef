// SPDX-License-Identifier: MIT
#pragma once
/// The kind of every spawnable scene object, and the key of its pool.

#include <cstdint>

#include "core/enum_traits.h"

namespace contrail {

enum class GameplayObjectType : int32_t {
  Player = 0,
  Missile_1 = 1,
  Missile_2 = 2,
  Missile_3 = 3,
  Missile_4 = 4,
  Missile_5 = 5,
  Cloud_1 = 6,
  Cloud_2 = 7,
  Cloud_3 = 8,
  Coin = 9,
  Defence = 10,
  ExplosionEffect = 11,
  CoinPickupEffect = 12,
};

/// The member's name as declared; empty for a number that is no member.
constexpr const char* ToString(GameplayObjectType value) {
  switch (value) {
    case GameplayObjectType::Player:
      return "Player";
    case GameplayObjectType::Missile_1:
      return "Missile_1";
    case GameplayObjectType::Missile_2:
      return "Missile_2";
    case GameplayObjectType::Missile_3:
      return "Missile_3";
    case GameplayObjectType::Missile_4:
      return "Missile_4";
    case GameplayObjectType::Missile_5:
      return "Missile_5";
    case GameplayObjectType::Cloud_1:
      return "Cloud_1";
    case GameplayObjectType::Cloud_2:
      return "Cloud_2";
    case GameplayObjectType::Cloud_3:
      return "Cloud_3";
    case GameplayObjectType::Coin:
      return "Coin";
    case GameplayObjectType::Defence:
      return "Defence";
    case GameplayObjectType::ExplosionEffect:
      return "ExplosionEffect";
    case GameplayObjectType::CoinPickupEffect:
      return "CoinPickupEffect";
  }
  return "";
}

/// The five missile kinds and the three clouds, in the order of their numbers.
inline constexpr GameplayObjectType kMissileTypes[] = {
    GameplayObjectType::Missile_1, GameplayObjectType::Missile_2, GameplayObjectType::Missile_3,
    GameplayObjectType::Missile_4, GameplayObjectType::Missile_5};
inline constexpr GameplayObjectType kCloudTypes[] = {GameplayObjectType::Cloud_1, GameplayObjectType::Cloud_2,
                                                     GameplayObjectType::Cloud_3};

template <>
struct EnumTraits<GameplayObjectType> {
  static constexpr const char* Name() { return "GameplayObjectType"; }
  static constexpr int32_t Count() { return 13; }
};

}  // namespace contrail
