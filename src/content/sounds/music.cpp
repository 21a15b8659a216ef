// SPDX-License-Identifier: MIT
// The play track and its intensity layer: 48 bars in A minor at 120 beats a minute (96 s) with an
// intro, two A and two B sections, a breakdown and a turn back to the top. The layer has the same
// length and bars, so the two play in step and the layer can be faded in as danger rises.

#include <cmath>
#include <cstddef>
#include <vector>

#include "content/sounds/instruments.h"
#include "content/sounds/synthesis.h"

namespace contrail::content::sounds {

namespace {

enum class Section { Intro, A, B, Breakdown, Turn };

constexpr Chord kAm{45, {60, 64, 69}}, kF{41, {60, 65, 69}}, kC{36, {60, 64, 67}}, kG{43, {59, 62, 67}},
    kEm{40, {59, 64, 67}}, kE{40, {59, 64, 68}}, kDm{38, {62, 65, 69}};

struct Bar {
  Section section;
  Chord chord;
};

// The form, a bar at a time.
constexpr Bar kForm[kMusicBars] = {
    // Intro: drums and bass come in.
    {Section::Intro, kAm},
    {Section::Intro, kAm},
    {Section::Intro, kF},
    {Section::Intro, kG},
    // A
    {Section::A, kAm},
    {Section::A, kF},
    {Section::A, kC},
    {Section::A, kG},
    {Section::A, kAm},
    {Section::A, kF},
    {Section::A, kG},
    {Section::A, kE},
    // B: the tune goes up, the drums drive
    {Section::B, kF},
    {Section::B, kG},
    {Section::B, kEm},
    {Section::B, kAm},
    {Section::B, kF},
    {Section::B, kG},
    {Section::B, kC},
    {Section::B, kE},
    // A again
    {Section::A, kAm},
    {Section::A, kF},
    {Section::A, kC},
    {Section::A, kG},
    {Section::A, kDm},
    {Section::A, kF},
    {Section::A, kG},
    {Section::A, kE},
    // Breakdown: pads, a bell, no drums
    {Section::Breakdown, kF},
    {Section::Breakdown, kC},
    {Section::Breakdown, kG},
    {Section::Breakdown, kAm},
    {Section::Breakdown, kF},
    {Section::Breakdown, kC},
    {Section::Breakdown, kG},
    {Section::Breakdown, kG},
    // B again
    {Section::B, kF},
    {Section::B, kG},
    {Section::B, kEm},
    {Section::B, kAm},
    {Section::B, kF},
    {Section::B, kG},
    {Section::B, kDm},
    {Section::B, kE},
    // The turn: back to the top with a rising swell
    {Section::Turn, kF},
    {Section::Turn, kG},
    {Section::Turn, kAm},
    {Section::Turn, kE},
};

/// One step of a tune: its length in eighths and the chord tone it plays (-1
/// rests), an octave up where `up` is set.
struct Step {
  int eighths;
  int tone;
  bool up = false;
};

struct Phrase {
  const Step* steps;
  int count;
};

template <size_t N>
constexpr Phrase P(const Step (&s)[N]) {
  return {s, static_cast<int>(N)};
}

constexpr Step kA1[] = {{1, 0}, {1, 1}, {2, 2}, {1, 1}, {1, 2}, {2, 0, true}};
constexpr Step kA2[] = {{2, 2}, {1, 1}, {1, 0}, {2, 1}, {2, -1}};
constexpr Step kA3[] = {{1, 2}, {1, 0, true}, {2, 2}, {2, 1}, {1, 0}, {1, 1}};
constexpr Step kB1[] = {{1, 2}, {2, 0, true}, {1, 2}, {2, 1, true}, {2, 0, true}};
constexpr Step kB2[] = {{3, 2, true}, {1, 1, true}, {2, 0, true}, {2, 2}};
constexpr Step kB3[] = {{1, 0, true}, {1, 2}, {1, 0, true}, {1, 1, true}, {4, 2, true}};
constexpr Step kEnd[] = {{6, 0, true}, {2, -1}};
constexpr Step kBell[] = {{4, 2, true}, {4, 1, true}};
constexpr Step kBellEnd[] = {{8, 0, true}};

/// The lead's phrase in bar `bar` (its place in a four-bar phrase picks it).
Phrase LeadPhrase(Section section, int bar) {
  const int inPhrase = bar % 4;
  switch (section) {
    case Section::A:
      return inPhrase == 3 ? P(kEnd) : inPhrase == 1 ? P(kA2) : (bar / 4) % 2 ? P(kA3) : P(kA1);
    case Section::B:
      return inPhrase == 3 ? P(kEnd) : inPhrase == 1 ? P(kB2) : (bar / 4) % 2 ? P(kB3) : P(kB1);
    case Section::Breakdown:
      return bar % 8 < 4 ? Phrase{nullptr, 0} : inPhrase == 3 ? P(kBellEnd) : P(kBell);
    case Section::Intro:
    case Section::Turn:
      return {nullptr, 0};
  }
  return {nullptr, 0};
}

constexpr double kBar = 8 * kMusicEighthSeconds;

}  // namespace

std::vector<float> Music() {
  constexpr double eighth = kMusicEighthSeconds;
  const size_t n = SampleCount(kMusicSeconds);
  std::vector<float> lead(n, 0.0f), s(n, 0.0f);
  Noise drums(0x4A75u);
  for (int bar = 0; bar < kMusicBars; ++bar) {
    const Bar& b = kForm[bar];
    const double at = bar * kBar;
    const Phrase phrase = LeadPhrase(b.section, bar);
    double t = at;
    for (int i = 0; i < phrase.count; ++i) {
      const Step& step = phrase.steps[i];
      const double length = step.eighths * eighth;
      if (step.tone >= 0) {
        const int midi = b.chord.tones[step.tone] + 12 + (step.up ? 12 : 0);
        if (b.section == Section::Breakdown)
          Note(lead, t, length, midi, Voice::Bell, 0.3);
        else
          Note(lead, t, length, midi, Voice::Lead, 0.2);
      }
      t += length;
    }

    const bool breakdown = b.section == Section::Breakdown;
    // A pad under every section, to the fore in the breakdown.
    for (int tone : b.chord.tones)
      Pad(s, at, kBar, tone, breakdown ? 0.16 : 0.07, breakdown ? 0.25 + 0.1 * (bar % 4) : 0.5);
    for (int e = 0; e < 8; ++e) {
      const double start = at + e * eighth;
      if (breakdown) {
        // Held roots, one a half bar.
        if (e % 4 == 0) Note(s, start, 4 * eighth, b.chord.root, Voice::Bass, 0.2);
        continue;
      }
      const bool drive = b.section == Section::B;
      Note(s, start, eighth, b.chord.root + (e % 2 ? 12 : 0), Voice::Bass,
           b.section == Section::Intro ? 0.2 : 0.26);
      if (e % 4 == 0 || (drive && e % 2 == 0)) Kick(s, start, 0.5);
      if ((e == 2 || e == 6) && (b.section != Section::Intro || bar >= 2)) Snare(s, start, drums, 0.22);
      if (e % 2 == 1) HiHat(s, start, drums, drive ? 0.1 : 0.07, drive ? 45.0 : 70.0);
      if (b.section == Section::Turn && bar == kMusicBars - 1 && e >= 4)
        Snare(s, start + eighth / 2.0, drums, 0.12);
    }
    if (b.section == Section::Turn && bar == kMusicBars - 2) Riser(s, at, 2.0 * kBar, drums, 0.25);
    if (bar == 27) Riser(s, at, kBar, drums, 0.15);  // into the breakdown
  }
  Echo(s, lead, 3.0 * eighth / 2.0, 0.3, 0.35);
  for (size_t i = 0; i < n; ++i) s[i] += lead[i];
  RemoveDc(s, true);
  SetLoudness(s, kMusicLufs, true);
  return s;
}

std::vector<float> MusicLayer() {
  constexpr double eighth = kMusicEighthSeconds, sixteenth = eighth / 2.0;
  const size_t n = SampleCount(kMusicSeconds);
  std::vector<float> s(n, 0.0f);
  Noise drums(0x1A7E4u);
  static constexpr int kOrder[] = {0, 1, 2, 1, 2, 0, 1, 2};
  for (int bar = 0; bar < kMusicBars; ++bar) {
    const Bar& b = kForm[bar];
    const double at = bar * kBar;
    const bool breakdown = b.section == Section::Breakdown;
    for (int x = 0; x < 16; ++x) {
      const double start = at + x * sixteenth;
      // Sixteenths up and down the chord, an octave above its tones: the
      // tune's pulse doubled.
      const int tone = b.chord.tones[kOrder[(bar * 16 + x) % 8]] + 12;
      Note(s, start, sixteenth, tone, Voice::Arp, breakdown ? 0.05 : 0.07);
      // Ticking hats, with an accent on the beat.
      HiHat(s, start, drums, (x % 4 == 0 ? 0.09 : 0.06) * (breakdown ? 0.6 : 1.0), 90.0);
      if (breakdown) continue;
      // Kicks pushed onto the off-beats and a pumping octave bass.
      if (x % 4 == 2) Kick(s, start, 0.35);
      if (x % 2 == 1) Note(s, start, sixteenth, b.chord.root + 24, Voice::Bass, 0.12);
    }
  }
  RemoveDc(s, true);
  SetLoudness(s, kMusicLayerLufs, true);
  return s;
}

}  // namespace contrail::content::sounds
