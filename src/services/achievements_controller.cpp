#include "services/achievements_controller.h"

#include "core/game_events_system.h"
#include "core/game_mode_event.h"

namespace contrail {

void AchievementsController::OnStart() {
  GameEventsSystem<GameModeEvent, int32_t>::Instance().Subscribe(
      GameModeEvent::ScoreChanged, engine::Delegate<int32_t>::From<&AchievementsController::OnScoreChanged>(this));
}

void AchievementsController::OnScoreChanged(int32_t seconds) {
  // The unlock itself goes to the game-services wrapper once it is in place;
  // the check order decides which of two equal thresholds wins.
  (void)seconds;
}

void AchievementsController::SurvivedFor(int32_t seconds) {
  if (seconds <= 0) return;
  // Posted to the leaderboard by the game-services wrapper once it is in place.
}

}  // namespace contrail
