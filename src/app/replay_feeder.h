// SPDX-License-Identifier: MIT
#pragma once
/// Plays a replay into a session's scene tick by tick: the game started from
/// the replay's seed, and every tick fed what the recorded one read (the
/// steering side and the joystick held before it, clicks made between
/// frames, the keys and touches it polled). Re-simulation runs it to the end;
/// the watch screen steps it at its own pace and seeks by starting again.
///
/// The session should be headless-input (the runtime's headless input
/// source), so the player's own input never reaches the watched game.

#include <cstdint>
#include <string>
#include <vector>

#include "app/game_session.h"
#include "app/replay_format.h"

namespace contrail::app {

class ReplayFeeder {
 public:
  ReplayFeeder(GameSession& session, const ParsedReplay& replay);
  ~ReplayFeeder();
  ReplayFeeder(const ReplayFeeder&) = delete;
  ReplayFeeder& operator=(const ReplayFeeder&) = delete;

  /// From the session's menu, starts the replay's game. False with `error`
  /// when the scene has no game or the menu never takes Play.
  bool Start(std::string& error);
  /// Ends the game as it stands (whatever popup or pause it is in), back to
  /// the menu, and starts it again from its seed: a seek's first half.
  void Restart();
  /// One recorded tick; false when the replay is over (its last events
  /// applied) and no tick ran.
  bool Step();

  /// Ticks fed since the game's start.
  uint32_t TicksDone() const { return ticks_; }
  uint32_t TicksInAll() const { return replay_.Header().ticks; }
  bool Over() const { return done_; }
  /// The first tick whose kept state differed (0: none so far).
  uint32_t FirstDifferingTick() const { return firstDiffering_; }
  /// What the game came to: at its end when it ended, else its state now.
  ReplayResult Result() const;

 private:
  void Begin();
  void GameTick(float seconds);
  void FrameTick(float seconds);
  void OnEnded();

  GameSession& session_;
  const ParsedReplay& replay_;
  ReplayBodyReader reader_;
  std::vector<ReplayEvent> events_;
  uint32_t plainLeft_ = 0;
  bool haveItem_ = false;
  bool done_ = false;
  uint32_t ticks_ = 0;
  uint32_t firstDiffering_ = 0;
  int steer_ = 0;
  float joyX_ = 0.0f, joyY_ = 0.0f;
  bool ended_ = false;
  ReplayResult endResult_;
};

}  // namespace contrail::app
