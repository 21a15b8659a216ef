// SPDX-License-Identifier: MIT
#pragma once
/// The rank achievements and the leaderboard: unlocks an achievement when the
/// running score equals one of its thresholds, and posts the survive time of
/// every game over.

#include <cstdint>

#include "engine/behaviour.h"

namespace contrail {

class AchievementsController : public engine::Behaviour {
 public:
  // Thresholds in whole seconds of survive time.
  int32_t pilot_officer = 0;
  int32_t air_marshal = 0;
  int32_t group_captain = 0;
  int32_t wing_commander = 0;
  int32_t flight_lieutenant = 0;

  /// Posts a game's survive time in whole seconds to the leaderboard (when
  /// above 0). Virtual so that a headless scene can hear what was posted.
  virtual void SurvivedFor(int32_t seconds);

 protected:
  void OnStart() override;

 private:
  void OnScoreChanged(int32_t seconds);

  ENGINE_COMPONENT(AchievementsController)
};

}  // namespace contrail
