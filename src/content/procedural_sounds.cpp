#include "content/procedural_sounds.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace contrail::content {

namespace {

constexpr double kTwoPi = 6.283185307179586;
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

 private:
  uint32_t state_;
};

size_t SampleCount(double seconds) { return static_cast<size_t>(std::lround(seconds * kRate)); }

// How long each clip lasts, shared by its synthesis and by the clips made
// without samples, so the two always agree.
constexpr double kExplosionSeconds = 0.8;
constexpr double kCoinSeconds = 0.25;
constexpr double kEngineLoopSeconds = 1.0;
constexpr double kStartWhooshSeconds = 0.7;
constexpr double kClickSeconds = 0.04;
// Eight bars of 4/4 at 120 beats a minute (16 s).
constexpr double kMusicEighthSeconds = 0.25;
constexpr int kMusicBars = 8;
constexpr double kMusicSeconds = kMusicBars * 8 * kMusicEighthSeconds;

/// Scales the clip so its loudest sample reaches `peak`.
void Normalise(std::vector<float>& s, float peak) {
  float most = 0.0f;
  for (float v : s) most = std::max(most, std::abs(v));
  if (most <= 0.0f) return;
  const float k = peak / most;
  for (float& v : s) v = std::clamp(v * k, -1.0f, 1.0f);
}

/// One-pole low-pass coefficient for a cut-off in hertz.
float LowPass(double hz) { return static_cast<float>(1.0 - std::exp(-kTwoPi * hz / kRate)); }

std::vector<float> Explosion() {
  const double length = kExplosionSeconds;
  std::vector<float> s(SampleCount(length));
  Noise noise(0x0E5E1u);
  float lp1 = 0.0f, lp2 = 0.0f;
  double thumpPhase = 0.0;
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    // The rumble darkens as it dies away.
    const float a = LowPass(180.0 + 5200.0 * std::exp(-t * 6.0));
    lp1 += a * (noise.Next() - lp1);
    lp2 += a * (lp1 - lp2);
    thumpPhase += kTwoPi * (40.0 + 60.0 * std::exp(-t * 9.0)) / kRate;
    const double attack = std::min(1.0, t / 0.004);
    const double tail = 1.0 - t / length;  // reaches silence exactly at the end
    const double env = attack * std::exp(-t * 4.5) * tail * tail;
    s[i] = static_cast<float>(env * (lp2 * 2.2 + 0.6 * std::sin(thumpPhase) * std::exp(-t * 6.0)));
  }
  Normalise(s, 0.9f);
  return s;
}

/// A sine blip from `start` lasting `length`, with a soft start and a decay to silence.
void Blip(std::vector<float>& s, double start, double length, double hz, double glide, float volume) {
  const size_t first = SampleCount(start), count = SampleCount(length);
  double phase = 0.0;
  for (size_t i = 0; i < count && first + i < s.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    phase += kTwoPi * hz * (1.0 + glide * t / length) / kRate;
    const double env = std::min(1.0, t / 0.003) * std::exp(-t * 18.0) * (1.0 - t / length);
    s[first + i] += static_cast<float>(volume * env * (std::sin(phase) + 0.25 * std::sin(2.0 * phase)));
  }
}

std::vector<float> Coin() {
  std::vector<float> s(SampleCount(kCoinSeconds));
  Blip(s, 0.0, 0.09, 987.77, 0.03, 1.0f);     // B5
  Blip(s, 0.085, 0.165, 1318.5, 0.03, 1.0f);  // then E6
  Normalise(s, 0.7f);
  return s;
}

std::vector<float> EngineLoop() {
  // Every frequency is a whole number of cycles per second and the clip lasts
  // one second, so its end runs on into its start without a seam.
  const size_t n = SampleCount(kEngineLoopSeconds);
  std::vector<float> s(n);
  for (size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double phase = kTwoPi * 55.0 * t + 1.4 * std::sin(kTwoPi * 3.0 * t);  // a slow wobble in pitch
    double buzz = 0.0;
    for (int k = 1; k <= 8; ++k) buzz += std::sin(k * phase) / k;
    const double throb = 1.0 + 0.18 * std::sin(kTwoPi * 6.0 * t);
    s[i] = static_cast<float>(buzz * throb);
  }
  Normalise(s, 0.5f);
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
    tonePhase += kTwoPi * (200.0 + 600.0 * u * u) / kRate;
    const double env = u < 0.7 ? u / 0.7 : (1.0 - u) / 0.3;
    s[i] = static_cast<float>(env * env * (band + 0.15 * std::sin(tonePhase)));
  }
  Normalise(s, 0.8f);
  return s;
}

std::vector<float> Click() {
  const double length = kClickSeconds;
  std::vector<float> s(SampleCount(length));
  Noise noise(0xC11Cu);
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double fade = 1.0 - t / length;
    s[i] = static_cast<float>(fade * (std::sin(kTwoPi * 1800.0 * t) * std::exp(-t * 120.0) +
                                      0.4 * noise.Next() * std::exp(-t * 400.0)));
  }
  Normalise(s, 0.6f);
  return s;
}

// ---------------------------------------------------------------- music

double NoteHz(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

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

/// Note envelope over `length` seconds: quick attack, a little decay, and a
/// release that reaches silence before the note's time is up, so notes never
/// spill into each other or across the loop's seam.
double NoteEnvelope(double t, double length) {
  const double attack = std::min(1.0, t / 0.005);
  const double decay = 0.7 + 0.3 * std::exp(-t * 18.0);
  const double releaseStart = length * 0.8;
  const double release = t < releaseStart ? 1.0 : std::max(0.0, 1.0 - (t - releaseStart) / (length * 0.18));
  return attack * decay * release;
}

enum class Voice { Pulse, Triangle };

void Note(std::vector<float>& s, double start, double length, int midi, Voice voice, float volume) {
  const size_t first = SampleCount(start), count = SampleCount(length);
  const double dt = NoteHz(midi) / kRate;
  double phase = 0.0;
  for (size_t i = 0; i < count && first + i < s.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    double v;
    if (voice == Voice::Pulse) {
      constexpr double duty = 0.25;
      v = phase < duty ? 1.0 : -1.0;
      v += PolyBlep(phase, dt);
      v -= PolyBlep(std::fmod(phase + 1.0 - duty, 1.0), dt);
    } else {
      v = phase < 0.5 ? 4.0 * phase - 1.0 : 3.0 - 4.0 * phase;
    }
    s[first + i] += static_cast<float>(volume * NoteEnvelope(t, length) * v);
    phase += dt;
    if (phase >= 1.0) phase -= 1.0;
  }
}

void Kick(std::vector<float>& s, double start) {
  const size_t first = SampleCount(start), count = SampleCount(0.12);
  double phase = 0.0;
  for (size_t i = 0; i < count && first + i < s.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    s[first + i] += static_cast<float>(0.4 * std::exp(-t * 25.0) * (1.0 - t / 0.12) * std::sin(phase));
    phase += kTwoPi * (50.0 + 90.0 * std::exp(-t * 30.0)) / kRate;
  }
}

void HiHat(std::vector<float>& s, double start, Noise& noise) {
  const size_t first = SampleCount(start), count = SampleCount(0.05);
  float low = 0.0f;
  for (size_t i = 0; i < count && first + i < s.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const float x = noise.Next();
    low += 0.5f * (x - low);
    s[first + i] += static_cast<float>(0.07 * std::exp(-t * 70.0) * (1.0 - t / 0.05) * (x - low));
  }
}

std::vector<float> Music() {
  // C major: C G Am F | C G F G.
  constexpr double eighth = kMusicEighthSeconds;
  constexpr int bars = kMusicBars;
  std::vector<float> s(SampleCount(kMusicSeconds));

  struct Step {
    int midi;  // 0 for a rest
    int eighths;
  };
  static constexpr Step kMelody[] = {
      {76, 1}, {79, 1}, {84, 2}, {83, 1}, {79, 1}, {76, 2},                    // C
      {74, 1}, {79, 1}, {83, 2}, {81, 1}, {79, 1}, {74, 2},                    // G
      {72, 1}, {76, 1}, {81, 2}, {79, 1}, {76, 1}, {72, 1}, {76, 1},           // Am
      {77, 2}, {81, 1}, {84, 1}, {81, 2}, {79, 2},                             // F
      {76, 1}, {79, 1}, {84, 1}, {86, 1}, {88, 2}, {86, 1}, {84, 1},           // C
      {83, 2}, {79, 1}, {83, 1}, {86, 2}, {83, 2},                             // G
      {81, 1}, {84, 1}, {81, 1}, {77, 1}, {79, 1}, {81, 1}, {79, 1}, {77, 1},  // F
      {74, 2}, {79, 2}, {83, 1}, {81, 1}, {79, 1}, {0, 1},                     // G, a breath before the top
  };
  double at = 0.0;
  for (const Step& step : kMelody) {
    const double length = step.eighths * eighth;
    if (step.midi > 0) Note(s, at, length, step.midi, Voice::Pulse, 0.2f);
    at += length;
  }

  // Octave-jumping bass on every eighth, the chord's root.
  static constexpr int kRoots[bars] = {48, 43, 45, 41, 48, 43, 41, 43};
  Noise hats(0x4A75u);
  for (int bar = 0; bar < bars; ++bar) {
    for (int e = 0; e < 8; ++e) {
      const double start = (bar * 8 + e) * eighth;
      Note(s, start, eighth, kRoots[bar] + (e % 2 ? 12 : 0), Voice::Triangle, 0.3f);
      if (e % 4 == 0) Kick(s, start);
      if (e % 2 == 1) HiHat(s, start, hats);
    }
  }
  Normalise(s, 0.8f);
  return s;
}

struct ClipRecipe {
  const char* name;
  double seconds;
  std::vector<float> (*synthesise)();
};

const ClipRecipe& ClipRecipeFor(const std::string& name) {
  static constexpr ClipRecipe kRecipes[] = {
      {"explosion", kExplosionSeconds, Explosion}, {"coin", kCoinSeconds, Coin},
      {"engine", kEngineLoopSeconds, EngineLoop},  {"start", kStartWhooshSeconds, StartWhoosh},
      {"music", kMusicSeconds, Music},             {"click", kClickSeconds, Click},
  };
  for (const ClipRecipe& r : kRecipes)
    if (name == r.name) return r;
  throw std::invalid_argument(
      fmt::format("Unknown sound clip '{}' (known: {})", name, fmt::join(KnownClipNames(), ", ")));
}

}  // namespace

const std::vector<std::string>& KnownClipNames() {
  static const std::vector<std::string> names = {"explosion", "coin", "engine", "start", "music", "click"};
  return names;
}

engine::AudioClipPtr MakeClip(const std::string& name) {
  static std::mutex mutex;
  static std::map<std::string, engine::AudioClipPtr> made;
  std::lock_guard lock(mutex);
  if (auto it = made.find(name); it != made.end()) return it->second;
  auto clip = std::make_shared<engine::AudioClip>();
  clip->name = name;
  clip->sampleRate = kClipSampleRate;
  clip->samples = ClipRecipeFor(name).synthesise();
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
