// SPDX-License-Identifier: MIT
#pragma once
/// The simulation's one step: every front end ticks the game in steps of
/// exactly 1/60 s, whatever its screen's pace.

namespace contrail::app {

/// The frame of scripts and headless runs: the game's 60 frames a second.
inline constexpr float kHeadlessFrame = 1.0f / 60.0f;

/// Turns the front end's frame times into ticks of exactly kHeadlessFrame, so
/// the simulation advances by the same steps on every machine and a replay
/// needs no frame lengths. A frame that is a little short or long of the
/// step is evened out by the next (half a step either way); a frame of no
/// time (a window without the focus idling) is one tick of no time, in which
/// only the interface moves.
class FixedSteps {
 public:
  struct Steps {
    int count = 0;
    float seconds = kHeadlessFrame;
  };
  /// At most this many ticks in one frame; a longer stall slows the game.
  static constexpr int kMaxTicksPerFrame = 20;
  Steps Take(float frameSeconds) {
    if (!(frameSeconds > 0.0f)) return {1, 0.0f};
    owed_ += frameSeconds;
    Steps s;
    while (owed_ >= 0.5 * kHeadlessFrame && s.count < kMaxTicksPerFrame) {
      ++s.count;
      owed_ -= kHeadlessFrame;
    }
    if (s.count == kMaxTicksPerFrame && owed_ > 0.0) owed_ = 0.0;
    return s;
  }

 private:
  double owed_ = 0.0;
};

}  // namespace contrail::app
