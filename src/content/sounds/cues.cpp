// SPDX-License-Identifier: MIT
// The cues of play: the warning of a missile closing in, the whoosh of a near miss, the sting when
// missiles destroy each other, the game-over sting and the new-best jingle. All sit in the music's
// keys and above its bass, so they cut through on a phone without clashing.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

#include "content/sounds/synthesis.h"

namespace contrail::content::sounds {

namespace {

/// A soft square-ish beep: odd partials only, quick in and out.
void Beep(std::vector<float>& s, double start, double length, double hz, double level) {
  const size_t first = SampleCount(start), count = SampleCount(length);
  for (size_t i = 0; i < count && first + i < s.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double env = std::min({1.0, t / 0.004, (length - t) / 0.012});
    const double p = kTwoPi * hz * t;
    s[first + i] +=
        static_cast<float>(level * env * (std::sin(p) + 0.3 * std::sin(3.0 * p) + 0.12 * std::sin(5.0 * p)));
  }
}

/// A note that rings out: a bell (`Chime`) with a fuller body under it.
void Ring(std::vector<float>& s, double start, double ring, int midi, double level) {
  Chime(s, start, ring, NoteHz(midi), level);
  const size_t first = SampleCount(start), count = SampleCount(ring);
  const double hz = NoteHz(midi);
  for (size_t i = 0; i < count && first + i < s.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double env = std::min(1.0, t / 0.01) * std::exp(-t * 2.5) * (1.0 - t / ring);
    s[first + i] += static_cast<float>(0.35 * level * env * std::sin(kTwoPi * hz * 0.5 * t));
  }
}

}  // namespace

/// Two quick high beeps, a fifth apart: a missile has come within reach.
std::vector<float> Warning() {
  std::vector<float> s(SampleCount(kWarningSeconds));
  Beep(s, 0.0, 0.07, NoteHz(88), 1.0);   // E6
  Beep(s, 0.11, 0.09, NoteHz(93), 1.0);  // A6
  return Finished(std::move(s), 0.02, kWarningLufs);
}

/// A missile passing close: air rushing by, its pitch falling as it goes (a Doppler's drop).
std::vector<float> NearMiss() {
  std::vector<float> s(SampleCount(kNearMissSeconds));
  Noise noise(0x3D1Cu);
  Biquad band = Biquad::Make(Biquad::Kind::BandPass, 3000.0, 1.5);
  double phase = 0.0;
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = static_cast<double>(i) / kRate, u = t / kNearMissSeconds;
    if (i % 32 == 0) band.Retune(Biquad::Kind::BandPass, 3800.0 * std::pow(0.22, u), 1.5);
    // Swells to its nearest a third of the way in, then falls away.
    const double env = u < 0.3 ? std::pow(u / 0.3, 2.0) : std::pow((1.0 - u) / 0.7, 1.6);
    phase += kTwoPi * (900.0 - 500.0 * u) / kRate;
    s[i] = static_cast<float>(env * (band(noise.Next()) + 0.08 * std::sin(phase)));
  }
  return Finished(std::move(s), 0.03, kNearMissLufs);
}

/// Missiles lured into each other: a quick rising run of bells, C E G C.
std::vector<float> Reward() {
  std::vector<float> s(SampleCount(kRewardSeconds));
  static constexpr int kRun[] = {84, 88, 91, 96};
  for (int i = 0; i < 4; ++i)
    Chime(s, 0.055 * i, kRewardSeconds - 0.055 * i - 0.01, NoteHz(kRun[i]), i == 3 ? 1.0 : 0.7);
  return Finished(std::move(s), 0.04, kRewardLufs);
}

/// The game is over: three notes falling in A minor, the last one left to ring.
std::vector<float> GameOver() {
  std::vector<float> s(SampleCount(kGameOverSeconds));
  Ring(s, 0.0, 0.4, 76, 0.8);                       // E5
  Ring(s, 0.22, 0.45, 72, 0.8);                     // C5
  Ring(s, 0.44, kGameOverSeconds - 0.45, 69, 1.0);  // A4
  return Finished(std::move(s), 0.1, kGameOverLufs);
}

/// A new best time: a bright fanfare up to a held major chord.
std::vector<float> NewBest() {
  std::vector<float> s(SampleCount(kNewBestSeconds));
  static constexpr int kRun[] = {72, 76, 79};
  for (int i = 0; i < 3; ++i) Ring(s, 0.1 * i, 0.3, kRun[i], 0.7);
  for (int midi : {84, 88, 91}) Ring(s, 0.32, kNewBestSeconds - 0.33, midi, 0.6);
  Chime(s, 0.52, kNewBestSeconds - 0.53, NoteHz(96), 0.5);
  return Finished(std::move(s), 0.12, kNewBestLufs);
}

}  // namespace contrail::content::sounds
