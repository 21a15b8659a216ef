// SPDX-License-Identifier: MIT
#pragma once
/// The game's music as it plays: the menu's track (12 calm bars) or the play
/// track (48 bars, 96 s: an intro, A and B sections, a breakdown and a turn
/// back to the top) with its intensity layer, synthesised a bar ahead as
/// they play instead of held whole, so a track of any length costs three
/// bars of memory. Made once; no allocation while it plays. Every bar lasts
/// BarSamples(); the layer keeps the track's bars, so it is always on the beat.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace contrail::content {

class MusicSequencer {
 public:
  enum class Score { Menu, Play };
  static constexpr int kPlayBars = 48;
  static constexpr int kMenuBars = 12;
  static size_t BarSamples();

  MusicSequencer();

  /// Starts `score` from its first bar (the bar is made at once).
  void Restart(Score score);
  Score Playing() const { return score_; }

  /// The next sample of the track and of its intensity layer (silent in the menu).
  void Next(float& track, float& layer);

 private:
  /// Makes the next bar from `start` (samples since the track's start).
  void MakeBar(uint64_t start);

  Score score_ = Score::Menu;
  // Round and round: two bars, and room for what rings on past a bar's end.
  std::vector<float> track_, layer_;
  uint64_t played_ = 0;  // samples since the track's start
  int nextBar_ = 0;      // the bar MakeBar makes next
  uint32_t noiseSeed_ = 0;
  double dcIn_[2] = {0.0, 0.0}, dcOut_[2] = {0.0, 0.0};
};

}  // namespace contrail::content
