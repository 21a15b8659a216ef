// SPDX-License-Identifier: MIT
// The play track's score and its intensity layer, a bar at a time: 48 bars in A minor at 120 beats a
// minute (96 s) with an intro, two A and two B sections, a breakdown and a turn back to the top; and
// the scene's own music loop (eight bars of the same instruments).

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
constexpr Bar kForm[kPlayTrackBars] = {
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

constexpr double kBar = kBarSeconds;

}  // namespace

void PlayBar(int bar, double at, double layerAt, std::vector<float>& s, std::vector<float>& layer,
             Noise& drums) {
  constexpr double eighth = kMusicEighthSeconds, sixteenth = eighth / 2.0;
  bar %= kPlayTrackBars;
  const Bar& b = kForm[bar];
  const Phrase phrase = LeadPhrase(b.section, bar);
  const bool breakdown = b.section == Section::Breakdown;
  double t = at;
  for (int i = 0; i < phrase.count; ++i) {
    const Step& step = phrase.steps[i];
    const double length = step.eighths * eighth;
    if (step.tone >= 0) {
      const int midi = b.chord.tones[step.tone] + 12 + (step.up ? 12 : 0);
      const Voice voice = breakdown ? Voice::Bell : Voice::Lead;
      const double volume = breakdown ? 0.3 : 0.2;
      Note(s, t, length, midi, voice, volume);
      // Its echoes, a dotted eighth apart, darker and fading.
      Note(s, t + 1.5 * eighth, length, midi, voice, 0.3 * volume);
      Note(s, t + 3.0 * eighth, length, midi, voice, 0.1 * volume);
    }
    t += length;
  }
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
    if (b.section == Section::Turn && bar == kPlayTrackBars - 1 && e >= 4)
      Snare(s, start + eighth / 2.0, drums, 0.12);
  }
  // Swells into the breakdown and into the top again.
  if (bar == 27 || bar == kPlayTrackBars - 1) Riser(s, at, kBar, drums, bar == 27 ? 0.15 : 0.25);

  // The layer: the tune's pulse doubled, sixteenths up and down the chord an
  // octave above its tones, ticking hats, kicks pushed onto the off-beats and
  // a pumping octave bass.
  static constexpr int kOrder[] = {0, 1, 2, 1, 2, 0, 1, 2};
  for (int x = 0; x < 16; ++x) {
    const double start = layerAt + x * sixteenth;
    const int tone = b.chord.tones[kOrder[(bar * 16 + x) % 8]] + 12;
    Note(layer, start, sixteenth, tone, Voice::Arp, breakdown ? 0.05 : 0.07);
    HiHat(layer, start, drums, (x % 4 == 0 ? 0.09 : 0.06) * (breakdown ? 0.6 : 1.0), 90.0);
    if (breakdown) continue;
    if (x % 4 == 2) Kick(layer, start, 0.35);
    if (x % 2 == 1) Note(layer, start, sixteenth, b.chord.root + 24, Voice::Bass, 0.12);
  }
}

std::vector<float> Music() {
  // C major, 120 beats a minute: C G Am F | F G Em-Am F-G, round again.
  constexpr double eighth = kMusicEighthSeconds;
  const size_t n = SampleCount(kMusicSeconds);

  struct Step {
    int midi;  // 0 for a rest
    int eighths;
  };
  static constexpr Step kMelody[] = {
      {72, 1}, {76, 1}, {79, 2}, {76, 1}, {79, 1}, {84, 2},           // C
      {83, 2}, {79, 1}, {74, 1}, {79, 2}, {0, 2},                     // G
      {72, 1}, {76, 1}, {81, 2}, {79, 1}, {76, 1}, {81, 2},           // Am
      {77, 3}, {76, 1}, {74, 2}, {72, 2},                             // F
      {81, 2}, {81, 1}, {79, 1}, {81, 2}, {84, 2},                    // F
      {86, 2}, {84, 1}, {86, 1}, {83, 2}, {79, 2},                    // G
      {79, 1}, {76, 1}, {71, 1}, {76, 1}, {81, 2}, {76, 2},           // Em, Am
      {77, 1}, {81, 1}, {84, 2}, {83, 1}, {79, 1}, {74, 1}, {71, 1},  // F, G: back to the top
  };
  std::vector<float> lead(n, 0.0f);
  double at = 0.0;
  for (const Step& step : kMelody) {
    const double length = step.eighths * eighth;
    if (step.midi > 0) Note(lead, at, length, step.midi, Voice::Lead, 0.22);
    at += length;
  }
  std::vector<float> s = lead;
  Echo(s, lead, 3.0 * eighth / 2.0, 0.3, 0.35);

  // The chord of each half bar: root (bass), then the arpeggio's notes.
  struct Chord {
    int root;
    int tones[3];
  };
  static constexpr Chord kC{36, {60, 64, 67}}, kG{43, {59, 62, 67}}, kAm{45, {60, 64, 69}},
      kF{41, {60, 65, 69}}, kEm{40, {59, 64, 67}};
  static constexpr Chord kHalfBars[kMusicBars * 2] = {kC, kC, kG, kG, kAm, kAm, kF, kF,
                                                      kF, kF, kG, kG, kEm, kAm, kF, kG};
  Noise drums(0x4A75u);
  for (int bar = 0; bar < kMusicBars; ++bar) {
    const bool lift = bar >= 4;  // the second half drives harder
    for (int e = 0; e < 8; ++e) {
      const double start = (bar * 8 + e) * eighth;
      const Chord& chord = kHalfBars[bar * 2 + e / 4];
      // Octave-jumping bass on every eighth.
      Note(s, start, eighth, chord.root + (e % 2 ? 12 : 0), Voice::Bass, 0.26);
      if (e % 4 == 0 || (lift && e % 2 == 0)) Kick(s, start, 0.5);
      if (e == 2 || e == 6) Snare(s, start, drums, 0.22);
      if (e % 2 == 1) HiHat(s, start, drums, lift ? 0.1 : 0.07, lift ? 45.0 : 70.0);
      if (lift) {
        // Sixteenths up and down the chord, an octave above its tones.
        static constexpr int kOrder[] = {0, 1, 2, 1};
        for (int h = 0; h < 2; ++h)
          Note(s, start + h * eighth / 2.0, eighth / 2.0, chord.tones[kOrder[(e * 2 + h) % 4]] + 12,
               Voice::Arp, 0.06);
      }
    }
  }
  RemoveDc(s, true);
  SetLoudness(s, kMusicLufs, true);
  return s;
}

}  // namespace contrail::content::sounds
