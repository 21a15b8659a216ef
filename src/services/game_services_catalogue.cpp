// SPDX-License-Identifier: MIT
#include "services/game_services_catalogue.h"

#include <string>

#include "sdk/local_game_services.h"
#include "services/gpgs_ids.h"

namespace contrail {

namespace {

std::string SurviveRule(int32_t seconds) { return "Survive " + sdk::SecondsText(seconds); }

}  // namespace

void DescribeGameServices(sdk::LocalGameServices& services, const RankThresholds& ranks) {
  services.achievements = {
      {GPGSIds::achievement_pilot_officer, "Pilot Officer", SurviveRule(ranks.pilot_officer)},
      {GPGSIds::achievement_flight_lieutenant, "Flight Lieutenant", SurviveRule(ranks.flight_lieutenant)},
      {GPGSIds::achievement_wing_commander, "Wing Commander", SurviveRule(ranks.wing_commander)},
      {GPGSIds::achievement_group_captain, "Group Captain", SurviveRule(ranks.group_captain)},
      {GPGSIds::achievement_air_marshal, "Air Marshal", SurviveRule(ranks.air_marshal)},
  };
  services.leaderboards = {{GPGSIds::leaderboard_best_players, "Best players"}};
}

}  // namespace contrail
