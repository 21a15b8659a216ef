// SPDX-License-Identifier: MIT
#pragma once
/// What the local game services show for the game's identifiers: the five
/// rank achievements (lowest rank first) and the leaderboard, with the titles
/// the players see on the screens.

#include <cstdint>

namespace sdk {
class LocalGameServices;
}

namespace contrail {

/// Survive times, in whole seconds, that unlock the five ranks.
struct RankThresholds {
  int32_t pilot_officer = 0;
  int32_t flight_lieutenant = 0;
  int32_t wing_commander = 0;
  int32_t group_captain = 0;
  int32_t air_marshal = 0;
};

/// Fills the screens' lists of `services` with the game's achievements (each
/// with the rule that earns it) and leaderboard.
void DescribeGameServices(sdk::LocalGameServices& services, const RankThresholds& ranks);

}  // namespace contrail
