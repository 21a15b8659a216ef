// SPDX-License-Identifier: MIT
#include "services/achievements_controller.h"

#include "core/game_events_system.h"
#include "core/game_mode_event.h"
#include "services/gpgs_ids.h"
#include "services/play_games.h"

namespace contrail {

// Turns score changes into achievement unlocks and a finished game's time into a leaderboard
// entry. The subscription made here brings each ScoreChanged value to OnScoreChanged, which
// compares it with the threshold fields; SurvivedFor is a separate path that its caller must take.
void AchievementsController::OnStart() {
  GameEventsSystem<GameModeEvent, int32_t>::Instance().Subscribe(
      GameModeEvent::ScoreChanged,
      engine::Delegate<int32_t>::From<&AchievementsController::OnScoreChanged>(this));
}

void AchievementsController::OnScoreChanged(int32_t seconds) {
  // The first equal threshold in this order wins, so of two equal thresholds
  // only the earlier one ever unlocks.
  if (seconds == pilot_officer) {
    PlayGames::UnlockAchievement(GPGSIds::achievement_pilot_officer);
  } else if (seconds == flight_lieutenant) {
    PlayGames::UnlockAchievement(GPGSIds::achievement_flight_lieutenant);
  } else if (seconds == wing_commander) {
    PlayGames::UnlockAchievement(GPGSIds::achievement_wing_commander);
  } else if (seconds == group_captain) {
    PlayGames::UnlockAchievement(GPGSIds::achievement_group_captain);
  } else if (seconds == air_marshal) {
    PlayGames::UnlockAchievement(GPGSIds::achievement_air_marshal);
  }
}

void AchievementsController::SurvivedFor(int32_t seconds) {
  if (seconds > 0) PlayGames::AddScoreToLeaderboard(GPGSIds::leaderboard_best_players, seconds);
}

}  // namespace contrail
