// SPDX-License-Identifier: MIT
// The sound effects: the explosion, the coin, the engine loop, the start whoosh, the interface
// click, the "denied" sound and the hiss of a missile close by.

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <vector>

#include "content/sounds/synthesis.h"

namespace contrail::content::sounds {

/// An explosion: a crack of bright noise and crackles, a roaring body that
/// darkens as it dies, and a boom with a rumble that lasts past a second. The
/// boom sits where a phone's or a laptop's speaker still plays (its
/// fundamental falling from 110-164 Hz to 82-123 Hz, overtones at 200-500 Hz),
/// with a softer octave below it for the weight headphones give.
/// `take` varies the noise, the boom's pitch and the crackles.
std::vector<float> Explosion(int take) {
  std::vector<float> s(SampleCount(kExplosionSeconds));
  Noise noise(0x0E5E1u + 7919u * static_cast<uint32_t>(take));
  const double boomHz = 110.0 + 18.0 * take;  // 110, 128, 146, 164 Hz at the start of the drop
  const double bodyDecay = 3.2 + 0.5 * take;
  using K = Biquad::Kind;
  Biquad crackFilter = Biquad::Make(K::HighPass, 1800.0, 0.7);
  Biquad body = Biquad::Make(K::LowPass, 3000.0, 0.8);
  Biquad rumble1 = Biquad::Make(K::LowPass, 420.0, 0.7), rumble2 = Biquad::Make(K::LowPass, 420.0, 0.7);
  Biquad rumbleFloor = Biquad::Make(K::HighPass, 90.0, 0.7);

  // A few crackles in the first quarter second: short bursts that fall off.
  struct Crackle {
    size_t at;
    double level;
  };
  std::vector<Crackle> crackles;
  for (int i = 0; i < 7; ++i)
    crackles.push_back({SampleCount(0.012 + 0.24 * noise.Unit() * noise.Unit()), 0.25 + 0.5 * noise.Unit()});

  double boomPhase = 0.0;
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double u = t / kExplosionSeconds;
    const double n = noise.Next();

    const double crack = crackFilter(n) * std::exp(-t * 90.0) * std::min(1.0, t / 0.0007);
    double crackling = 0.0;
    for (const Crackle& c : crackles)
      if (i >= c.at && i < c.at + SampleCount(0.006))
        crackling += c.level * std::exp(-static_cast<double>(i - c.at) / kRate * 700.0);
    crackling *= crackFilter.y1 * 2.0;

    if (i % 32 == 0) body.Retune(K::LowPass, 250.0 + 3500.0 * std::exp(-t * 5.0), 0.9);
    const double roar = body(n) * std::min(1.0, t / 0.004) * std::exp(-t * bodyDecay);

    boomPhase += kTwoPi * boomHz * (0.75 + 0.25 * std::exp(-t * 6.0)) / kRate;
    const double boomEnv = std::min(1.0, t / 0.006) * std::exp(-t * 1.9);
    // Driven a little, so the boom has overtones a small speaker can give,
    // and a partial between them that dies sooner, as a blast's bark does.
    const double boom =
        (std::tanh(2.2 * std::sin(boomPhase)) / std::tanh(2.2) +
         0.7 * std::sin(2.5 * boomPhase) * std::exp(-t * 3.0) + 0.15 * std::sin(0.5 * boomPhase)) *
        boomEnv;

    const double low = rumbleFloor(rumble2(rumble1(n))) * 3.0 * std::min(1.0, t / 0.02) * std::exp(-t * 1.1);

    const double tail = 1.0 - u * u;
    s[i] = static_cast<float>(tail * (0.6 * crack + crackling + 1.1 * roar + 0.35 * boom + 0.3 * low));
  }
  // Driven as a whole, so the roar is dense and the peaks stand less proud of it.
  float most = 0.0f;
  for (float v : s) most = std::max(most, std::abs(v));
  for (float& v : s) v = static_cast<float>(std::tanh(2.8 * v / most));
  RemoveDc(s, false);
  FadeEnd(s, 0.05);
  SetLoudness(s, kExplosionLufs, false);
  return s;
}

/// A struck bell-like note from `start`, ringing for `ring` seconds.
void Chime(std::vector<float>& s, double start, double ring, double hz, double level) {
  const size_t first = SampleCount(start), count = SampleCount(ring);
  for (size_t i = 0; i < count && first + i < s.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double env = std::min(1.0, t / 0.0015) * std::exp(-t * 7.0) * (1.0 - t / ring);
    const double p = kTwoPi * hz * t;
    const double v = std::sin(p) + 0.3 * std::sin(2.0 * p) * std::exp(-t * 14.0) +
                     0.12 * std::sin(3.0 * p) * std::exp(-t * 25.0) +
                     0.06 * std::sin(4.16 * p) * std::exp(-t * 30.0);
    s[first + i] += static_cast<float>(level * env * v);
  }
}

/// A coin: two quick bell notes a fourth or a third apart, above the tune.
std::vector<float> Coin(int take) {
  // G6 then C7, A6 then D7, C7 then E7: every pair sits in the music's key.
  static constexpr int kPairs[][2] = {{91, 96}, {93, 98}, {96, 100}};
  const auto& pair = kPairs[take % 3];
  std::vector<float> s(SampleCount(kCoinSeconds));
  Chime(s, 0.0, 0.12, NoteHz(pair[0]), 0.7);
  Chime(s, 0.065, kCoinSeconds - 0.07, NoteHz(pair[1]), 1.0);
  RemoveDc(s, false);
  FadeEnd(s, 0.03);
  SetLoudness(s, kCoinLufs, false);
  return s;
}

/// The plane's engine: a steady propeller buzz whose strength lies from 300 Hz
/// to 2 kHz (where a phone's speaker still sounds) and a breath of air noise.
/// Its shimmer is the mixer's: a second rotor read a hair off its pitch, so
/// it never repeats with the loop.
std::vector<float> EngineLoop() {
  // Every frequency is a whole number of cycles in the loop's two seconds, so
  // its end runs on into its start without a seam.
  const size_t n = SampleCount(kEngineLoopSeconds);
  std::vector<float> s(n, 0.0f);
  auto rotor = [&](double f0, double level, int harmonics) {
    for (int k = 1; k <= harmonics; ++k) {
      const double hz = f0 * k;
      // A broad hump around 700 Hz, the fundamental held back.
      const double octaves = std::log2(hz / 700.0);
      const double weight = std::exp(-0.5 * octaves * octaves / (1.3 * 1.3)) / std::sqrt(k);
      const double phase0 = 0.37 * k * k;  // spread the harmonics' phases: a softer, less peaky buzz
      // A turning phasor instead of a sine per sample: the same wave, far quicker.
      std::complex<double> z = std::polar(1.0, phase0);
      const std::complex<double> turn = std::polar(1.0, kTwoPi * hz / kRate);
      for (size_t i = 0; i < n; ++i, z *= turn) s[i] += static_cast<float>(level * weight * z.imag());
    }
  };
  rotor(110.0, 1.0, 24);

  // Air: noise through a band round 3 kHz, filtered round the loop twice so
  // it too has no seam.
  Noise noise(0xA1Au);
  std::vector<float> air(n);
  for (float& v : air) v = noise.Next();
  Biquad band = Biquad::Make(Biquad::Kind::BandPass, 3000.0, 0.6);
  Biquad low = Biquad::Make(Biquad::Kind::LowPass, 6000.0, 0.7);
  for (int pass = 0; pass < 2; ++pass)
    for (size_t i = 0; i < n; ++i) {
      const double v = low(band(air[i]));
      if (pass == 1) s[i] += static_cast<float>(0.35 * v);
    }
  RemoveDc(s, true);
  SetLoudness(s, kEngineLufs, true);
  return s;
}

std::vector<float> StartWhoosh() {
  const double length = kStartWhooshSeconds;
  std::vector<float> s(SampleCount(length));
  Noise noise(0x57A27u);
  float low = 0.0f, band = 0.0f;
  double tonePhase = 0.0;
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double u = t / length;
    // A band of noise sweeping up from 300 Hz to 3.5 kHz (state-variable filter).
    const double centre = 300.0 * std::pow(3500.0 / 300.0, u);
    const float f = static_cast<float>(2.0 * std::sin(kTwoPi * 0.5 * centre / kRate));
    const float high = noise.Next() - low - 0.6f * band;
    band += f * high;
    low += f * band;
    tonePhase += kTwoPi * (220.0 + 660.0 * u * u) / kRate;
    const double env = u < 0.7 ? u / 0.7 : (1.0 - u) / 0.3;
    s[i] = static_cast<float>(env * env *
                              (band + 0.12 * std::sin(tonePhase) + 0.06 * std::sin(2.0 * tonePhase)));
  }
  RemoveDc(s, false);
  FadeEnd(s, 0.02);
  SetLoudness(s, kStartLufs, false);
  return s;
}

/// A button: a short, dry wooden tick.
std::vector<float> Click() {
  const double length = kClickSeconds;
  std::vector<float> s(SampleCount(length));
  Noise noise(0xC11Cu);
  Biquad band = Biquad::Make(Biquad::Kind::BandPass, 3200.0, 1.5);
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double attack = std::min(1.0, t / 0.0005);
    s[i] = static_cast<float>(attack * (std::sin(kTwoPi * 1650.0 * t) * std::exp(-t * 160.0) +
                                        0.8 * band(noise.Next()) * std::exp(-t * 500.0)));
  }
  RemoveDc(s, false);
  FadeEnd(s, 0.01);
  SetLoudness(s, kClickLufs, false);
  return s;
}

/// A tap the game refuses: two soft low notes, falling.
std::vector<float> Denied() {
  std::vector<float> s(SampleCount(kDeniedSeconds));
  auto note = [&](double start, double length, double hz) {
    const size_t first = SampleCount(start), count = SampleCount(length);
    for (size_t i = 0; i < count && first + i < s.size(); ++i) {
      const double t = static_cast<double>(i) / kRate;
      const double env = std::min(1.0, t / 0.006) * std::exp(-t * 9.0) * (1.0 - t / length);
      const double p = kTwoPi * hz * t;
      s[first + i] +=
          static_cast<float>(env * (std::sin(p) + 0.35 * std::sin(2.0 * p) + 0.15 * std::sin(3.0 * p)));
    }
  };
  note(0.0, 0.11, NoteHz(64));   // E4
  note(0.1, 0.195, NoteHz(60));  // C4
  RemoveDc(s, false);
  FadeEnd(s, 0.02);
  SetLoudness(s, kDeniedLufs, false);
  return s;
}

/// What a missile close by sounds like: a rushing hiss of bright noise with a
/// slow flutter, as a loop (the noise is filtered round it twice, so it has
/// no seam; the flutter makes whole cycles in it).
std::vector<float> HissLoop() {
  const size_t n = SampleCount(kHissLoopSeconds);
  Noise noise(0x4155u);
  std::vector<float> raw(n), s(n);
  for (float& v : raw) v = noise.Next();
  Biquad band = Biquad::Make(Biquad::Kind::BandPass, 4200.0, 0.5);
  Biquad air = Biquad::Make(Biquad::Kind::HighPass, 2000.0, 0.7);
  for (int pass = 0; pass < 2; ++pass)
    for (size_t i = 0; i < n; ++i) {
      const double t = static_cast<double>(i) / kRate;
      const double flutter = 1.0 + 0.12 * std::sin(kTwoPi * 3.5 * t) + 0.06 * std::sin(kTwoPi * 9.0 * t);
      const double v = flutter * (band(raw[i]) + 0.25 * air(raw[i]));
      if (pass == 1) s[i] = static_cast<float>(v);
    }
  RemoveDc(s, true);
  SetLoudness(s, kHissLufs, true);
  return s;
}

}  // namespace contrail::content::sounds
