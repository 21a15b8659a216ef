// SPDX-License-Identifier: MIT
#pragma once
/// The built-in pilot: accepts the policy if asked, presses Play, steers away
/// from missiles and clouds and toward coins, and at game over declines the
/// continue (or, when asked to, takes it every other time).

#include <ostream>
#include <vector>

#include "app/frame_steps.h"
#include "app/game_session.h"
#include "engine/math.h"

namespace engine {
class SceneObject;
class Button;
}  // namespace engine

namespace contrail::app {

class Autopilot final : public FrameDriver {
 public:
  struct Options {
    int games = 10;
    /// Take the continue offer on every other game over (soak runs).
    bool alternateContinue = false;
  };

  Autopilot(GameSession& session, int games);
  Autopilot(GameSession& session, const Options& options);
  ~Autopilot();

  /// Plays until the games are done or the session should stop.
  void Run();
  /// One frame of play: decide, then advance the game by one headless frame;
  /// false when the session should stop.
  bool Step();
  bool BeforeTick() override {
    Decide();
    return true;
  }
  bool Done() const;
  /// One line per game finished and a summary.
  void PrintSummary(std::ostream& out) const;

  struct GameResult {
    double surviveTime = 0;
    int coins = 0;
    int missilesDestroyed = 0;
  };
  const std::vector<GameResult>& Results() const { return results_; }
  double MedianSurviveTime() const;

 private:
  void Decide();
  void Steer();
  void SetSteering(int side);  // -1 left, 0 none, 1 right
  void OnCharacterDied(engine::SceneObject* obj);
  void OnCoins(int balance);

  GameSession& session_;
  Options options_;
  engine::Button* accept_ = nullptr;
  engine::Button* play_ = nullptr;
  engine::Button* continue_ = nullptr;
  engine::Button* decline_ = nullptr;
  engine::Button* restart_ = nullptr;
  std::vector<GameResult> results_;
  GameResult current_;
  bool inGame_ = false;
  int steering_ = 0;
  int gameOvers_ = 0;
  int lastCoins_ = -1;
  int cooldownFrames_ = 0;
};

}  // namespace contrail::app
