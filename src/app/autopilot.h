#pragma once
/// The built-in pilot: accepts the policy if asked, presses Play, steers away
/// from missiles and toward coins, and at game over declines the continue.

#include <ostream>
#include <vector>

#include "app/game_session.h"

namespace contrail::app {

class Autopilot {
 public:
  Autopilot(GameSession& session, int games);
  /// Plays until the games are done or the session should stop.
  void Run();
  /// One line per game finished and a summary.
  void PrintSummary(std::ostream& out) const;

  struct GameResult {
    double surviveTime = 0;
    int coins = 0;
    int missilesDestroyed = 0;
  };
  const std::vector<GameResult>& Results() const { return results_; }

 private:
  GameSession& session_;
  int games_;
  std::vector<GameResult> results_;
};

}  // namespace contrail::app
