// SPDX-License-Identifier: MIT
// The menu's track, a bar at a time: twelve calm bars in F major, pads and a bell tune over a soft
// bass and a brushed beat in half time, so the menu does not sound like a game in play.

#include <vector>

#include "content/sounds/instruments.h"
#include "content/sounds/synthesis.h"

namespace contrail::content::sounds {

void MenuBar(int bar, double at, std::vector<float>& s, Noise& brush) {
  constexpr double quarter = 2 * kMusicEighthSeconds;
  static constexpr Chord kF{41, {60, 65, 69}}, kC{36, {60, 64, 67}}, kDm{38, {62, 65, 69}},
      kBb{46, {62, 65, 70}}, kAm{45, {60, 64, 69}}, kGm{43, {62, 67, 70}};
  static constexpr Chord kBars[kMenuTrackBars] = {kF, kC, kDm, kBb, kF, kC, kBb, kC, kDm, kAm, kGm, kC};
  // The bell's tune: a note (chord tone, -1 rests) for each quarter.
  static constexpr int kTune[kMenuTrackBars][4] = {
      {2, -1, 1, 2},  {1, -1, 0, -1},  {2, 1, 2, -1}, {0, -1, -1, -1}, {2, -1, 1, 2}, {1, 2, 1, 0},
      {1, -1, 2, -1}, {2, -1, -1, -1}, {0, 1, 2, -1}, {2, -1, 1, -1},  {0, 1, 2, 1},  {0, -1, -1, -1}};
  bar %= kMenuTrackBars;
  const Chord& chord = kBars[bar];
  for (int tone : chord.tones) Pad(s, at, kBarSeconds, tone, 0.12, 0.3);
  for (int q = 0; q < 4; ++q) {
    const double start = at + q * quarter;
    const int tone = kTune[bar][q];
    // Held to the next note (or the bar's end), with one soft echo.
    int held = 1;
    while (q + held < 4 && kTune[bar][q + held] < 0) ++held;
    if (tone >= 0) {
      Note(s, start, held * quarter, chord.tones[tone] + 12, Voice::Bell, 0.3);
      Note(s, start + 0.75, held * quarter * 0.6, chord.tones[tone] + 12, Voice::Bell, 0.1);
    }
    if (q % 2 == 0) Note(s, start, 2 * quarter, chord.root + (q == 2 ? 7 : 0), Voice::Bass, 0.16);
    if (q == 0) Kick(s, start, 0.18);
    HiHat(s, start + kMusicEighthSeconds, brush, 0.05, 35.0);
  }
}

}  // namespace contrail::content::sounds
