// SPDX-License-Identifier: MIT
#pragma once
/// The game-services identifiers of the rank achievements and the leaderboard,
/// as the game-services console lists them.

#include <string>

namespace contrail {

class GPGSIds {
 public:
  static inline const std::string achievement_air_marshal = "contrail_achievement_air_marshal";
  static inline const std::string achievement_group_captain = "contrail_achievement_group_captain";
  static inline const std::string achievement_flight_lieutenant = "contrail_achievement_flight_lieutenant";
  static inline const std::string achievement_pilot_officer = "contrail_achievement_pilot_officer";
  static inline const std::string leaderboard_best_players = "contrail_leaderboard_best_players";
  static inline const std::string achievement_wing_commander = "contrail_achievement_wing_commander";
};

}  // namespace contrail
