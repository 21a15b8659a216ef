// SPDX-License-Identifier: MIT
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
  /// The game stands still until the player resumes it or quits to the menu.
  Pause = 5,
  /// A desktop's "Quit Contrail?" question.
  Quit = 6,
  /// A desktop's keys and controller buttons.
  Controls = 7,
  /// The game's licence and the libraries' notices, from the settings.
  Licences = 8,
  /// The online scores' settings: the switch, the name and the erasure.
  Online = 9,
  /// Choosing the player's name for the world leaderboard.
  OnlineName = 10,
  /// "Delete my online data": asked before it is done.
  OnlineErase = 11,
  /// The one question after the first game over: post times online?
  OnlineQuestion = 12,
  /// The world leaderboard's tabs.
  WorldBoard = 13,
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
    case PopupTitle::Pause:
      return "Pause";
    case PopupTitle::Quit:
      return "Quit";
    case PopupTitle::Controls:
      return "Controls";
    case PopupTitle::Licences:
      return "Licences";
    case PopupTitle::Online:
      return "Online";
    case PopupTitle::OnlineName:
      return "OnlineName";
    case PopupTitle::OnlineErase:
      return "OnlineErase";
    case PopupTitle::OnlineQuestion:
      return "OnlineQuestion";
    case PopupTitle::WorldBoard:
      return "WorldBoard";
  }
  return "";
}

template <>
struct EnumTraits<PopupTitle> {
  static constexpr const char* Name() { return "PopupTitle"; }
  static constexpr int32_t Count() { return 14; }
};

}  // namespace contrail
