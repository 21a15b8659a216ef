// SPDX-License-Identifier: MIT
#include "services/game_services_catalogue.h"

#include "sdk/local_game_services.h"
#include "services/gpgs_ids.h"

namespace contrail {

void DescribeGameServices(sdk::LocalGameServices& services) {
  services.achievements = {
      {GPGSIds::achievement_pilot_officer, "Pilot Officer"},
      {GPGSIds::achievement_flight_lieutenant, "Flight Lieutenant"},
      {GPGSIds::achievement_wing_commander, "Wing Commander"},
      {GPGSIds::achievement_group_captain, "Group Captain"},
      {GPGSIds::achievement_air_marshal, "Air Marshal"},
  };
  services.leaderboards = {{GPGSIds::leaderboard_best_players, "Best players"}};
}

}  // namespace contrail
