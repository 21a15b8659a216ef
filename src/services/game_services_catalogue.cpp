// SPDX-License-Identifier: MIT
#include "services/game_services_catalogue.h"

#include <string>

#include "engine/runtime.h"
#include "engine/strings.h"
#include "sdk/local_game_services.h"
#include "services/gpgs_ids.h"

namespace contrail {

// Fills the local game services with the texts and numbers to show for the game's identifiers.
// Both lists are assigned whole, so a repeated call replaces the entries instead of doubling them.
// AchievementsController unlocks by its own threshold fields, so ranks must hold the same numbers
// for the displayed rules to be true.
void DescribeGameServices(sdk::LocalGameServices& services, const RankThresholds& ranks) {
  constexpr const char* kRule = "achievement.rule";
  services.achievements = {
      // Each rule is written when the screen shows it, in the language spoken then.
      {GPGSIds::achievement_pilot_officer, "achievement.pilot_officer.name", kRule, ranks.pilot_officer},
      {GPGSIds::achievement_flight_lieutenant, "achievement.flight_lieutenant.name", kRule,
       ranks.flight_lieutenant},
      {GPGSIds::achievement_wing_commander, "achievement.wing_commander.name", kRule, ranks.wing_commander},
      {GPGSIds::achievement_group_captain, "achievement.group_captain.name", kRule, ranks.group_captain},
      {GPGSIds::achievement_air_marshal, "achievement.air_marshal.name", kRule, ranks.air_marshal},
  };
  services.leaderboards = {{GPGSIds::leaderboard_best_players, "services.best_players"}};
}

}  // namespace contrail
