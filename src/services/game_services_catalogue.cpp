// SPDX-License-Identifier: MIT
#include "services/game_services_catalogue.h"

#include <string>

#include "engine/runtime.h"
#include "engine/strings.h"
#include "sdk/local_game_services.h"
#include "services/gpgs_ids.h"

namespace contrail {

namespace {

std::string SurviveRule(int32_t seconds) {
  std::string rule;
  engine::Runtime::Get().GetStrings().FormatCount(rule, "achievement.rule", seconds);
  return rule;
}

}  // namespace

void DescribeGameServices(sdk::LocalGameServices& services, const RankThresholds& ranks) {
  services.achievements = {
      {GPGSIds::achievement_pilot_officer, "achievement.pilot_officer.name",
       SurviveRule(ranks.pilot_officer)},
      {GPGSIds::achievement_flight_lieutenant, "achievement.flight_lieutenant.name",
       SurviveRule(ranks.flight_lieutenant)},
      {GPGSIds::achievement_wing_commander, "achievement.wing_commander.name",
       SurviveRule(ranks.wing_commander)},
      {GPGSIds::achievement_group_captain, "achievement.group_captain.name",
       SurviveRule(ranks.group_captain)},
      {GPGSIds::achievement_air_marshal, "achievement.air_marshal.name", SurviveRule(ranks.air_marshal)},
  };
  services.leaderboards = {{GPGSIds::leaderboard_best_players, "services.best_players"}};
}

}  // namespace contrail
