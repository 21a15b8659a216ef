// SPDX-License-Identifier: MIT
// The music's instruments (instruments.h).

#include "content/sounds/instruments.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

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

/// A band-limited pulse wave of duty `duty` with its mean taken out (a narrow
/// pulse sits off centre otherwise and thumps at every note).
double Pulse(double phase, double dt, double duty) {
  double v = phase < duty ? 1.0 : -1.0;
  v += PolyBlep(phase, dt);
  v -= PolyBlep(std::fmod(phase + 1.0 - duty, 1.0), dt);
  return v - (2.0 * duty - 1.0);
}

double Saw(double phase, double dt) { return 2.0 * phase - 1.0 - PolyBlep(phase, dt); }

}  // namespace

void Note(std::vector<float>& s, double start, double length, int midi, Voice voice, double volume) {
  const size_t first = SampleCount(start), count = SampleCount(length);
  const double hz = NoteHz(midi), dt = hz / kRate;
  double phase = 0.0, smooth = 0.0;
  const double softness = OnePole(voice == Voice::Bass ? 1400.0 : 5000.0);
  NoteEnvelope envelope = voice == Voice::Lead   ? NoteEnvelope(length, 0.65, 10.0)
                          : voice == Voice::Bass ? NoteEnvelope(length, 0.55, 14.0)
                          : voice == Voice::Bell ? NoteEnvelope(length, 0.0, 6.0)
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
        v = tri + 0.45 * Saw(phase, dt);
        break;
      }
      case Voice::Arp:
        v = Pulse(phase, dt, 0.5);
        break;
      case Voice::Bell: {
        // A sine with a bright second partial that dies first: a soft mallet.
        const double p = kTwoPi * phase;
        v = std::sin(p) + 0.4 * std::sin(2.0 * p) * std::exp(-t * 9.0) +
            0.15 * std::sin(3.0 * p) * std::exp(-t * 16.0);
        break;
      }
    }
    smooth += softness * (v - smooth);
    AddLooped(s, first + i, volume * env * smooth);
    phase += step;
    if (phase >= 1.0) phase -= 1.0;
  }
}

void Pad(std::vector<float>& s, double start, double length, int midi, double volume, double brightness) {
  const size_t first = SampleCount(start), count = SampleCount(length);
  const double hz = NoteHz(midi);
  static constexpr double kDetune[] = {0.996, 1.0, 1.0045};
  double phases[3] = {0.0, 0.31, 0.67};
  Biquad low = Biquad::Make(Biquad::Kind::LowPass, 500.0 + 2200.0 * brightness, 0.6);
  const double swell = std::min(0.6, 0.4 * length), fade = std::min(0.8, 0.45 * length);
  for (size_t i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double in = std::min(1.0, t / swell), out = std::clamp((length - t) / fade, 0.0, 1.0);
    double v = 0.0;
    for (int k = 0; k < 3; ++k) {
      const double dt = hz * kDetune[k] / kRate;
      v += Saw(phases[k], dt);
      phases[k] += dt;
      if (phases[k] >= 1.0) phases[k] -= 1.0;
    }
    AddLooped(s, first + i, volume * in * in * out * low(v / 3.0));
  }
}

void Kick(std::vector<float>& s, double start, double volume) {
  const size_t first = SampleCount(start), count = SampleCount(0.16);
  double phase = 0.0;
  for (size_t i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double env = std::min(1.0, t / 0.001) * std::exp(-t * 22.0) * (1.0 - t / 0.16);
    // The click of the beater, so the kick is heard where small speakers have no bass.
    const double knock = std::sin(kTwoPi * 900.0 * t) * std::exp(-t * 160.0);
    AddLooped(s, first + i, volume * (env * std::tanh(1.6 * std::sin(phase)) + 0.25 * knock));
    phase += kTwoPi * (60.0 + 120.0 * std::exp(-t * 35.0)) / kRate;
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

void Riser(std::vector<float>& s, double start, double length, Noise& noise, double volume) {
  const size_t first = SampleCount(start), count = SampleCount(length);
  Biquad band = Biquad::Make(Biquad::Kind::BandPass, 400.0, 1.2);
  for (size_t i = 0; i < count; ++i) {
    const double u = static_cast<double>(i) / count;
    if (i % 64 == 0) band.Retune(Biquad::Kind::BandPass, 400.0 * std::pow(20.0, u), 1.2);
    const double env = u * u * (u < 0.97 ? 1.0 : (1.0 - u) / 0.03);
    AddLooped(s, first + i, volume * env * band(noise.Next()));
  }
}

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

}  // namespace contrail::content::sounds
