// SPDX-License-Identifier: MIT
#pragma once
/// The game-services wrapper: signs the player in at start, and the static
/// operations the rest of the game calls. With no game services installed the
/// operations do nothing.

#include <cstdint>
#include <string>

#include "engine/behaviour.h"

namespace contrail {

class PlayGames : public engine::Behaviour {
 public:
  /// Reports the achievement complete (100 percent).
  static void UnlockAchievement(const std::string& id);
  static void IncrementAchievement(const std::string& id, int32_t stepsToIncrement);
  static void ShowAchievementsUI();
  static void AddScoreToLeaderboard(const std::string& leaderboardId, int64_t score);
  /// Also logs whether the player is signed in at that moment.
  static void ShowLeaderboardsUI();

 protected:
  void OnStart() override;

 private:
  void SignIn();
  void OnSignedIn(bool success);
  static void Ignore(bool) {}

  ENGINE_COMPONENT(PlayGames)
};

}  // namespace contrail
