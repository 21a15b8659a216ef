// SPDX-License-Identifier: MIT
#pragma once
/// What the local game services show for the game's identifiers: the five
/// rank achievements (lowest rank first) and the leaderboard, with the titles
/// the players see on the screens.

namespace sdk {
class LocalGameServices;
}

namespace contrail {

/// Fills the screens' lists of `services` with the game's achievements and leaderboard.
void DescribeGameServices(sdk::LocalGameServices& services);

}  // namespace contrail
