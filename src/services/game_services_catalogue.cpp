// SPDX-License-Identifier: MIT
#include "services/game_services_catalogue.h"

#include "sdk/local_game_services.h"
#include "services/gpgs_ids.h"

namespace contrail {

void DescribeGameServices(sdk::LocalGameServices& services) {
  services.achievements = {
      {GPGSIds::achievement_pilot_officer, "achievement.pilot_officer.name"},
      {GPGSIds::achievement_flight_lieutenant, "achievement.flight_lieutenant.name"},
      {GPGSIds::achievement_wing_commander, "achievement.wing_commander.name"},
      {GPGSIds::achievement_group_captain, "achievement.group_captain.name"},
      {GPGSIds::achievement_air_marshal, "achievement.air_marshal.name"},
  };
  services.leaderboards = {{GPGSIds::leaderboard_best_players, "services.best_players"}};
}

}  // namespace contrail
