// SPDX-License-Identifier: MIT
// The menu's track: twelve calm bars in F major at 100 beats a minute (28.8 s), pads and a bell
// tune over a soft bass and a brushed beat, so the menu does not sound like a game in play.

#include <cstddef>
#include <vector>

#include "content/sounds/instruments.h"
#include "content/sounds/synthesis.h"

namespace contrail::content::sounds {

std::vector<float> MenuMusic() {
  constexpr double eighth = kMenuEighthSeconds, bar = 8 * eighth;
  static constexpr Chord kF{41, {60, 65, 69}}, kC{36, {60, 64, 67}}, kDm{38, {62, 65, 69}},
      kBb{46, {62, 65, 70}}, kAm{45, {60, 64, 69}}, kGm{43, {62, 67, 70}};
  static constexpr Chord kBars[kMenuBars] = {kF, kC, kDm, kBb, kF, kC, kBb, kC, kDm, kAm, kGm, kC};
  // The bell's tune: a note (chord tone, -1 rests) for each quarter.
  static constexpr int kTune[kMenuBars][4] = {{2, -1, 1, 2}, {1, -1, 0, -1}, {2, 1, 2, -1},  {0, -1, -1, -1},
                                              {2, -1, 1, 2}, {1, 2, 1, 0},   {1, -1, 2, -1}, {2, -1, -1, -1},
                                              {0, 1, 2, -1}, {2, -1, 1, -1}, {0, 1, 2, 1},   {0, -1, -1, -1}};
  const size_t n = SampleCount(kMenuMusicSeconds);
  std::vector<float> s(n, 0.0f), bell(n, 0.0f);
  Noise brush(0xB0A5u);
  for (int b = 0; b < kMenuBars; ++b) {
    const Chord& chord = kBars[b];
    const double at = b * bar;
    for (int tone : chord.tones) Pad(s, at, bar, tone, 0.12, 0.3);
    for (int q = 0; q < 4; ++q) {
      const double start = at + q * 2 * eighth;
      const int tone = kTune[b][q];
      // Held to the next note (or the bar's end).
      int held = 1;
      while (q + held < 4 && kTune[b][q + held] < 0) ++held;
      if (tone >= 0) Note(bell, start, held * 2 * eighth, chord.tones[tone] + 12, Voice::Bell, 0.3);
      Note(s, start, 2 * eighth, chord.root + (q == 2 ? 7 : 0), Voice::Bass, 0.16);
      if (q % 2 == 0) Kick(s, start, 0.18);
      HiHat(s, start + eighth, brush, 0.05, 35.0);
    }
  }
  Echo(s, bell, 3.0 * eighth, 0.35, 0.4);
  for (size_t i = 0; i < n; ++i) s[i] += bell[i];
  RemoveDc(s, true);
  SetLoudness(s, kMusicLufs, true);
  return s;
}

}  // namespace contrail::content::sounds
