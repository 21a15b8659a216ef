#include "content/procedural_sounds.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace contrail::content {

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kPi = kTwoPi / 2.0;
constexpr double kRate = kClipSampleRate;

/// White noise from a fixed seed (xorshift32), so every run sounds the same
/// whatever the standard library.
class Noise {
 public:
  explicit Noise(uint32_t seed) : state_(seed ? seed : 0x9E3779B9u) {}
  /// -1 … 1.
  float Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<float>(state_ >> 8) / static_cast<float>(1u << 23) - 1.0f;
  }
  /// 0 … 1.
  double Unit() { return 0.5 * (Next() + 1.0); }

 private:
  uint32_t state_;
};

size_t SampleCount(double seconds) { return static_cast<size_t>(std::lround(seconds * kRate)); }

/// A second-order filter section (direct form I).
struct Biquad {
  double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;

  double operator()(double x) {
    const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
  }

  enum class Kind { LowPass, HighPass, BandPass };
  /// The usual resonant sections of audio equalisers, for a cut-off or
  /// centre `hz` and a quality `q`.
  static Biquad Make(Kind kind, double hz, double q, double rate = kRate) {
    const double w = kTwoPi * std::clamp(hz, 10.0, rate * 0.45) / rate;
    const double alpha = std::sin(w) / (2.0 * q), c = std::cos(w);
    const double a0 = 1.0 + alpha;
    Biquad f;
    switch (kind) {
      case Kind::LowPass:
        f.b0 = f.b2 = (1.0 - c) / 2.0 / a0;
        f.b1 = (1.0 - c) / a0;
        break;
      case Kind::HighPass:
        f.b0 = f.b2 = (1.0 + c) / 2.0 / a0;
        f.b1 = -(1.0 + c) / a0;
        break;
      case Kind::BandPass:
        f.b0 = alpha / a0;
        f.b1 = 0.0;
        f.b2 = -alpha / a0;
        break;
    }
    f.a1 = -2.0 * c / a0;
    f.a2 = (1.0 - alpha) / a0;
    return f;
  }
  /// Moves the cut-off, keeping the state (a sweeping filter).
  void Retune(Kind kind, double hz, double q) {
    const Biquad f = Make(kind, hz, q);
    b0 = f.b0, b1 = f.b1, b2 = f.b2, a1 = f.a1, a2 = f.a2;
  }
};

/// One-pole low-pass coefficient for a cut-off in hertz.
double OnePole(double hz) { return 1.0 - std::exp(-kTwoPi * hz / kRate); }

/// Adds to a sample of a loop, wrapping past its end to its start, so that a
/// note or an echo that rings over the seam goes on at the top.
void AddLooped(std::vector<float>& s, size_t at, double v) { s[at % s.size()] += static_cast<float>(v); }

/// Takes out any DC offset: a one-pole high-pass at about 7 Hz (well under
/// any note), then the exact mean of a loop. A loop is filtered round twice so
/// the filter's state runs on across the seam.
void RemoveDc(std::vector<float>& s, bool loop) {
  if (s.empty()) return;
  constexpr double r = 0.999;
  double x1 = 0.0, y1 = 0.0;
  for (int pass = loop ? 0 : 1; pass < 2; ++pass) {
    for (float& v : s) {
      const double y = v - x1 + r * y1;
      x1 = v;
      y1 = y;
      if (pass == 1) v = static_cast<float>(y);
    }
  }
  if (loop) {
    double mean = 0.0;
    for (float v : s) mean += v;
    mean /= static_cast<double>(s.size());
    for (float& v : s) v = static_cast<float>(v - mean);
  }
}

/// A one-shot starts from silence and fades out over its last `seconds`.
void FadeEnd(std::vector<float>& s, double seconds) {
  const size_t n = std::min(s.size(), SampleCount(seconds));
  for (size_t i = 0; i < n; ++i) {
    const double u = static_cast<double>(i) / n;  // 0 at the end
    s[s.size() - 1 - i] *= static_cast<float>(0.5 - 0.5 * std::cos(kPi * u));
  }
}

/// Gently rounds anything above 0.9 so a sum of loud parts never reaches full scale.
float SoftCeiling(float v) {
  constexpr float knee = 0.8f, room = 1.0f - 0.8f;
  const float a = std::abs(v);
  if (a <= knee) return v;
  return std::copysign(knee + room * std::tanh((a - knee) / room), v);
}

// ---------------------------------------------------------------- loudness

/// The two sections of the K-weighting curve (a high shelf for the head, a
/// high-pass for the ear's weak bass) at `rate`.
std::pair<Biquad, Biquad> KWeighting(double rate) {
  Biquad shelf;
  {
    const double f0 = 1681.974450955533, gain = 3.999843853973347, q = 0.7071752369554196;
    const double k = std::tan(kPi * f0 / rate), vh = std::pow(10.0, gain / 20.0);
    const double vb = std::pow(vh, 0.4996667741545416), a0 = 1.0 + k / q + k * k;
    shelf.b0 = (vh + vb * k / q + k * k) / a0;
    shelf.b1 = 2.0 * (k * k - vh) / a0;
    shelf.b2 = (vh - vb * k / q + k * k) / a0;
    shelf.a1 = 2.0 * (k * k - 1.0) / a0;
    shelf.a2 = (1.0 - k / q + k * k) / a0;
  }
  Biquad high;
  {
    const double f0 = 38.13547087602444, q = 0.5003270373238773;
    const double k = std::tan(kPi * f0 / rate), a0 = 1.0 + k / q + k * k;
    high.b0 = 1.0, high.b1 = -2.0, high.b2 = 1.0;
    high.a1 = 2.0 * (k * k - 1.0) / a0;
    high.a2 = (1.0 - k / q + k * k) / a0;
  }
  return {shelf, high};
}

double Lufs(double meanSquare) { return meanSquare > 0.0 ? -0.691 + 10.0 * std::log10(meanSquare) : -200.0; }

}  // namespace

ClipLevels MeasureClip(std::span<const float> samples, int sampleRate, bool loop) {
  ClipLevels levels;
  if (samples.empty() || sampleRate <= 0) return levels;
  double sum = 0.0;
  for (float v : samples) {
    levels.peak = std::max(levels.peak, std::abs(v));
    sum += v;
  }
  levels.mean = sum / static_cast<double>(samples.size());

  const size_t block = static_cast<size_t>(0.4 * sampleRate), hop = static_cast<size_t>(0.1 * sampleRate);
  // A one-shot shorter than a block is measured as one block, the rest silence.
  const size_t n = samples.size(), length = loop ? n : std::max(n, block);
  auto [shelf, high] = KWeighting(sampleRate);
  // The running sum of the weighted squares, read only where a block starts
  // and ends (a loop's start is appended so blocks can cross its seam): the
  // sums, not every square, are kept, so the longest clip measures in a few
  // kilobytes.
  const size_t lastStart = loop ? n - 1 : length - block;
  std::vector<size_t> marks;  // indices into the running sum, in order
  for (size_t start = 0; start <= lastStart; start += hop) marks.push_back(start);
  for (size_t start = 0; start <= lastStart; start += hop) marks.push_back(start + block);
  std::sort(marks.begin(), marks.end());
  marks.erase(std::unique(marks.begin(), marks.end()), marks.end());
  std::vector<double> sums(marks.size(), 0.0);
  std::vector<double> seam;  // a loop's first block of squares, summed again past its end
  size_t next = 0;
  double running = 0.0;
  auto add = [&](size_t i, double square) {
    // `running` is the sum of the first i squares.
    while (next < marks.size() && marks[next] == i) sums[next++] = running;
    running += square;
  };
  for (int pass = loop ? 0 : 1; pass < 2; ++pass) {
    for (size_t i = 0; i < length; ++i) {
      const double w = high(shelf(i < n ? samples[i] : 0.0f));
      if (pass == 0) continue;
      if (loop && i < block) seam.push_back(w * w);
      add(i, w * w);
    }
  }
  for (size_t i = length; next < marks.size(); ++i)
    add(i, seam.empty() ? 0.0 : seam[(i - length) % seam.size()]);
  auto sumAt = [&](size_t index) {
    return sums[static_cast<size_t>(std::lower_bound(marks.begin(), marks.end(), index) - marks.begin())];
  };
  std::vector<double> blocks;
  for (size_t start = 0; start <= lastStart; start += hop) {
    // Both speakers carry the same signal: twice the power of one.
    const double meanSquare = 2.0 * (sumAt(start + block) - sumAt(start)) / static_cast<double>(block);
    blocks.push_back(meanSquare);
    levels.loudestMoment = std::max(levels.loudestMoment, Lufs(meanSquare));
  }
  auto gatedMean = [&](double gate) {
    double total = 0.0;
    size_t count = 0;
    for (double b : blocks)
      if (Lufs(b) > gate) total += b, ++count;
    return count ? total / static_cast<double>(count) : 0.0;
  };
  const double ungated = gatedMean(-70.0);
  if (ungated > 0.0) levels.loudness = Lufs(gatedMean(Lufs(ungated) - 10.0));
  return levels;
}

namespace {

// How long each clip lasts, shared by its synthesis and by the clips made
// without samples, so the two always agree.
constexpr double kExplosionSeconds = 1.8;
constexpr double kCoinSeconds = 0.45;
constexpr double kEngineLoopSeconds = 2.0;
constexpr double kStartWhooshSeconds = 0.8;
constexpr double kClickSeconds = 0.05;
constexpr double kDeniedSeconds = 0.3;
constexpr double kHissLoopSeconds = 2.0;
// Eight bars of 4/4 at 120 beats a minute (16 s).
constexpr double kMusicEighthSeconds = 0.25;
constexpr int kMusicBars = 8;
constexpr double kMusicSeconds = kMusicBars * 8 * kMusicEighthSeconds;

// How loud each clip is heard at full volume (LUFS, on two speakers). The
// music sits at -20 and the engine a little under it, so the game in play
// sits near -16 with the effects 6 to 10 dB above the music.
constexpr double kMusicLufs = -20.0;
constexpr double kEngineLufs = -21.0;
constexpr double kExplosionLufs = -11.0;
constexpr double kCoinLufs = -11.5;
constexpr double kStartLufs = -14.0;
constexpr double kClickLufs = -22.0;
constexpr double kDeniedLufs = -21.0;
constexpr double kHissLufs = -23.0;

/// Sets the clip's loudness (its loudest moment, or a loop's whole) to `lufs`,
/// keeping its peaks under 0.95.
void SetLoudness(std::vector<float>& s, double lufs, bool loop) {
  const ClipLevels levels = MeasureClip(s, kClipSampleRate, loop);
  const double now = loop ? levels.loudness : levels.loudestMoment;
  if (now <= -199.0) return;
  const double gain = std::pow(10.0, (lufs - now) / 20.0);
  for (float& v : s) v = SoftCeiling(static_cast<float>(v * gain));
}

// ---------------------------------------------------------------- effects

/// An explosion: a crack of bright noise and crackles, a roaring body that
/// darkens as it dies, and a low boom with a rumble that lasts past a second.
/// `take` varies the noise, the boom's pitch and the crackles.
std::vector<float> Explosion(int take) {
  std::vector<float> s(SampleCount(kExplosionSeconds));
  Noise noise(0x0E5E1u + 7919u * static_cast<uint32_t>(take));
  const double boomHz = 52.0 + 7.0 * take;  // 52, 59, 66, 73 Hz at the start of the drop
  const double bodyDecay = 3.2 + 0.5 * take;
  using K = Biquad::Kind;
  Biquad crackFilter = Biquad::Make(K::HighPass, 1800.0, 0.7);
  Biquad body = Biquad::Make(K::LowPass, 3000.0, 0.8);
  Biquad rumble1 = Biquad::Make(K::LowPass, 220.0, 0.7), rumble2 = Biquad::Make(K::LowPass, 220.0, 0.7);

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

    boomPhase += kTwoPi * boomHz * (0.6 + 0.4 * std::exp(-t * 6.0)) / kRate;
    const double boomEnv = std::min(1.0, t / 0.006) * std::exp(-t * 1.7);
    // Driven a little, so the boom has overtones a small speaker can give.
    const double boom = std::tanh(2.2 * std::sin(boomPhase)) / std::tanh(2.2) * boomEnv;

    const double low = rumble2(rumble1(n)) * 3.0 * std::min(1.0, t / 0.02) * std::exp(-t * 1.1);

    const double tail = 1.0 - u * u;
    s[i] = static_cast<float>(tail * (0.6 * crack + crackling + 0.9 * roar + 0.3 * boom + 0.6 * low));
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

double NoteHz(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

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
/// to 2 kHz (where a phone's speaker still sounds), a second rotor a hair off
/// its pitch for a slow shimmer, and a breath of air noise.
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
  rotor(110.5, 0.18, 12);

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

// ---------------------------------------------------------------- music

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

struct ClipRecipe {
  const char* name;
  double seconds;
  double lufs;
  bool loop;
  int takes;  // how many takes MakeClip makes (the clip and its variants)
  float pitchVariation;
  std::vector<float> (*synthesise)(int take);
};

template <std::vector<float> (*F)()>
std::vector<float> OneTake(int) {
  return F();
}

const ClipRecipe& ClipRecipeFor(const std::string& name) {
  static constexpr ClipRecipe kRecipes[] = {
      {"explosion", kExplosionSeconds, kExplosionLufs, false, 4, 0.06f, Explosion},
      {"coin", kCoinSeconds, kCoinLufs, false, 3, 0.015f, Coin},
      {"engine", kEngineLoopSeconds, kEngineLufs, true, 1, 0.0f, OneTake<EngineLoop>},
      {"start", kStartWhooshSeconds, kStartLufs, false, 1, 0.03f, OneTake<StartWhoosh>},
      {"music", kMusicSeconds, kMusicLufs, true, 1, 0.0f, OneTake<Music>},
      {"click", kClickSeconds, kClickLufs, false, 1, 0.04f, OneTake<Click>},
      {"denied", kDeniedSeconds, kDeniedLufs, false, 1, 0.0f, OneTake<Denied>},
      {"hiss", kHissLoopSeconds, kHissLufs, true, 1, 0.0f, OneTake<HissLoop>},
  };
  for (const ClipRecipe& r : kRecipes)
    if (name == r.name) return r;
  throw std::invalid_argument(
      fmt::format("Unknown sound clip '{}' (known: {})", name, fmt::join(KnownClipNames(), ", ")));
}

}  // namespace

const std::vector<std::string>& KnownClipNames() {
  static const std::vector<std::string> names = {"explosion", "coin",  "engine", "start",
                                                 "music",     "click", "denied", "hiss"};
  return names;
}

ClipLoudnessTarget ClipLoudnessTargetFor(const std::string& name) {
  const ClipRecipe& r = ClipRecipeFor(name);
  return {r.lufs, r.loop};
}

engine::AudioClipPtr MakeClip(const std::string& name) {
  static std::mutex mutex;
  static std::map<std::string, engine::AudioClipPtr> made;
  std::lock_guard lock(mutex);
  if (auto it = made.find(name); it != made.end()) return it->second;
  const ClipRecipe& recipe = ClipRecipeFor(name);
  auto take = [&](int index) {
    auto clip = std::make_shared<engine::AudioClip>();
    clip->name = name;
    clip->sampleRate = kClipSampleRate;
    clip->SetSamples(recipe.synthesise(index));
    clip->pitchVariation = recipe.pitchVariation;
    return clip;
  };
  // The other takes are made beside the first, each on a thread of its own
  // (one after another where there are no threads: the browser build).
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
  constexpr std::launch kBeside = std::launch::deferred;
#else
  constexpr std::launch kBeside = std::launch::async;
#endif
  std::vector<std::future<std::shared_ptr<engine::AudioClip>>> others;
  for (int i = 1; i < recipe.takes; ++i) others.push_back(std::async(kBeside, take, i));
  auto clip = take(0);
  for (auto& other : others) clip->variants.push_back(other.get());
  made.emplace(name, clip);
  return clip;
}

engine::AudioClipPtr MakeSilentClip(const std::string& name) {
  auto clip = std::make_shared<engine::AudioClip>();
  clip->name = name;
  clip->sampleRate = kClipSampleRate;
  clip->silentSampleCount = SampleCount(ClipRecipeFor(name).seconds);
  return clip;
}

}  // namespace contrail::content
