// SPDX-License-Identifier: MIT
#pragma once
/// The events of a game's progress: the policy consent, score, coins, start and end, and adverts' results.

#include <cstdint>

#include "core/enum_traits.h"

namespace contrail {

enum class GameModeEvent : int32_t {
  IsPolicySigned = 0,
  ScoreChanged = 1,
  CoinsCountChanged = 2,
  CoinEarned = 3,
  GameStarted = 4,
  GameEnded = 5,
  EnemyDeath = 6,
  InteractionCompleted = 7,
  RewardedComplited = 8,
  ShowToast = 9,
};

/// The member's name as declared; empty for a number that is no member.
constexpr const char* ToString(GameModeEvent value) {
  switch (value) {
    case GameModeEvent::IsPolicySigned:
      return "IsPolicySigned";
    case GameModeEvent::ScoreChanged:
      return "ScoreChanged";
    case GameModeEvent::CoinsCountChanged:
      return "CoinsCountChanged";
    case GameModeEvent::CoinEarned:
      return "CoinEarned";
    case GameModeEvent::GameStarted:
      return "GameStarted";
    case GameModeEvent::GameEnded:
      return "GameEnded";
    case GameModeEvent::EnemyDeath:
      return "EnemyDeath";
    case GameModeEvent::InteractionCompleted:
      return "InteractionCompleted";
    case GameModeEvent::RewardedComplited:
      return "RewardedComplited";
    case GameModeEvent::ShowToast:
      return "ShowToast";
  }
  return "";
}

template <>
struct EnumTraits<GameModeEvent> {
  static constexpr const char* Name() { return "GameModeEvent"; }
  static constexpr int32_t Count() { return 10; }
};

}  // namespace contrail
