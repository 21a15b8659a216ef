// SPDX-License-Identifier: MIT
// The music loop: eight bars of lead, bass, arpeggio and drums with an echo round the loop.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "content/sounds/synthesis.h"

namespace contrail::content::sounds {

namespace {

/// Smooths the corners of a stepped wave so the lead does not alias harshly.
double PolyBlep(double t, double dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

/// Note envelope over `length` seconds: quick attack, a decay to a sustain,
/// and a release that reaches silence before the note's time is up. Stepped
/// one sample at a time (the decay by a factor a sample rather than an
/// exponential each time).
class NoteEnvelope {
 public:
  NoteEnvelope(double length, double sustain, double decayRate)
      : length_(length), sustain_(sustain), factor_(std::exp(-decayRate / kRate)) {}
  double Next(double t) {
    const double attack = std::min(1.0, t / 0.004);
    const double decay = sustain_ + (1.0 - sustain_) * fall_;
    fall_ *= factor_;
    const double releaseStart = length_ * 0.82;
    const double release =
        t < releaseStart ? 1.0 : std::max(0.0, 1.0 - (t - releaseStart) / (length_ * 0.16));
    return attack * decay * release * release;
  }

 private:
  double length_, sustain_, factor_;
  double fall_ = 1.0;
};

enum class Voice { Lead, Bass, Arp };

/// A band-limited pulse wave of duty `duty` with its mean taken out (a narrow
/// pulse sits off centre otherwise and thumps at every note).
double Pulse(double phase, double dt, double duty) {
  double v = phase < duty ? 1.0 : -1.0;
  v += PolyBlep(phase, dt);
  v -= PolyBlep(std::fmod(phase + 1.0 - duty, 1.0), dt);
  return v - (2.0 * duty - 1.0);
}

void Note(std::vector<float>& s, double start, double length, int midi, Voice voice, double volume) {
  const size_t first = SampleCount(start), count = SampleCount(length);
  const double hz = NoteHz(midi), dt = hz / kRate;
  double phase = 0.0, smooth = 0.0;
  const double softness = OnePole(voice == Voice::Bass ? 1400.0 : 5000.0);
  NoteEnvelope envelope = voice == Voice::Lead   ? NoteEnvelope(length, 0.65, 10.0)
                          : voice == Voice::Bass ? NoteEnvelope(length, 0.55, 14.0)
                                                 : NoteEnvelope(length, 0.0, 22.0);
  for (size_t i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / kRate;
    double v = 0.0, step = dt;
    const double env = envelope.Next(t);
    switch (voice) {
      case Voice::Lead:
        // A light vibrato that comes in on long notes only.
        step *= 1.0 + 0.003 * std::min(1.0, std::max(0.0, t - 0.2) / 0.2) * std::sin(kTwoPi * 5.5 * t);
        v = 0.5 * Pulse(phase, dt, 0.25) + 0.35 * Pulse(phase, dt, 0.5);
        break;
      case Voice::Bass: {
        // Triangle for weight, a little saw for edge on small speakers.
        const double tri = phase < 0.5 ? 4.0 * phase - 1.0 : 3.0 - 4.0 * phase;
        const double saw = 2.0 * phase - 1.0 - PolyBlep(phase, dt);
        v = tri + 0.45 * saw;
        break;
      }
      case Voice::Arp:
        v = Pulse(phase, dt, 0.5);
        break;
    }
    smooth += softness * (v - smooth);
    AddLooped(s, first + i, volume * env * smooth);
    phase += step;
    if (phase >= 1.0) phase -= 1.0;
  }
}

void Kick(std::vector<float>& s, double start, double volume) {
  const size_t first = SampleCount(start), count = SampleCount(0.16);
  double phase = 0.0;
  for (size_t i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double env = std::min(1.0, t / 0.001) * std::exp(-t * 22.0) * (1.0 - t / 0.16);
    AddLooped(s, first + i, volume * env * std::tanh(1.6 * std::sin(phase)));
    phase += kTwoPi * (48.0 + 110.0 * std::exp(-t * 35.0)) / kRate;
  }
}

void Snare(std::vector<float>& s, double start, Noise& noise, double volume) {
  const size_t first = SampleCount(start), count = SampleCount(0.18);
  Biquad band = Biquad::Make(Biquad::Kind::BandPass, 2200.0, 0.8);
  for (size_t i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double tail = 1.0 - t / 0.18;
    const double rattle = band(noise.Next()) * std::exp(-t * 20.0);
    const double body = std::sin(kTwoPi * 185.0 * t) * std::exp(-t * 35.0);
    AddLooped(s, first + i, volume * std::min(1.0, t / 0.001) * tail * (1.6 * rattle + 0.5 * body));
  }
}

void HiHat(std::vector<float>& s, double start, Noise& noise, double volume, double decay) {
  const size_t first = SampleCount(start), count = SampleCount(0.08);
  Biquad high = Biquad::Make(Biquad::Kind::HighPass, 7000.0, 0.7);
  for (size_t i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / kRate;
    AddLooped(s, first + i, volume * std::exp(-t * decay) * (1.0 - t / 0.08) * high(noise.Next()));
  }
}

/// Adds echoes of `dry` to `s`: a dotted eighth later, fading, round the loop.
void Echo(std::vector<float>& s, const std::vector<float>& dry, double delaySeconds, double level,
          double feedback) {
  const size_t n = dry.size(), delay = SampleCount(delaySeconds);
  std::vector<float> wet(n, 0.0f);
  double smooth = 0.0;
  const double dark = OnePole(3000.0);
  // Twice round, so echoes from the loop's end reach its start.
  for (int pass = 0; pass < 2; ++pass)
    for (size_t i = 0; i < n; ++i) {
      const size_t from = (i + n - delay % n) % n;
      smooth += dark * (dry[from] + feedback * wet[from] - smooth);
      wet[i] = static_cast<float>(smooth);
    }
  for (size_t i = 0; i < n; ++i) s[i] += static_cast<float>(level * wet[i]);
}

}  // namespace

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
