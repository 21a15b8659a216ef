// SPDX-License-Identifier: MIT
#pragma once
// What the clips of procedural_sounds.h are synthesised with: a fixed noise,
// filters, the loop and fade tools, each clip's length and loudness, and the
// synthesis of each clip. Only the sound makers of this folder include it.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "content/procedural_sounds.h"

namespace contrail::content::sounds {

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

inline size_t SampleCount(double seconds) { return static_cast<size_t>(std::lround(seconds * kRate)); }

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
inline double OnePole(double hz) { return 1.0 - std::exp(-kTwoPi * hz / kRate); }

/// Adds to a sample of a loop, wrapping past its end to its start, so that a
/// note or an echo that rings over the seam goes on at the top.
inline void AddLooped(std::vector<float>& s, size_t at, double v) {
  s[at % s.size()] += static_cast<float>(v);
}

/// Takes out any DC offset: a one-pole high-pass at about 7 Hz (well under
/// any note), then the exact mean of a loop. A loop is filtered round twice so
/// the filter's state runs on across the seam.
inline void RemoveDc(std::vector<float>& s, bool loop) {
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
inline void FadeEnd(std::vector<float>& s, double seconds) {
  const size_t n = std::min(s.size(), SampleCount(seconds));
  for (size_t i = 0; i < n; ++i) {
    const double u = static_cast<double>(i) / n;  // 0 at the end
    s[s.size() - 1 - i] *= static_cast<float>(0.5 - 0.5 * std::cos(kPi * u));
  }
}

/// Gently rounds anything above 0.9 so a sum of loud parts never reaches full scale.
inline float SoftCeiling(float v) {
  constexpr float knee = 0.8f, room = 1.0f - 0.8f;
  const float a = std::abs(v);
  if (a <= knee) return v;
  return std::copysign(knee + room * std::tanh((a - knee) / room), v);
}

/// The frequency of a MIDI note number (69 is the A at 440 Hz).
inline double NoteHz(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

// How long each clip lasts, shared by its synthesis and by the clips made
// without samples, so the two always agree.
constexpr double kExplosionSeconds = 1.8;
constexpr double kCoinSeconds = 0.45;
constexpr double kEngineLoopSeconds = 2.0;
constexpr double kStartWhooshSeconds = 0.8;
constexpr double kClickSeconds = 0.05;
constexpr double kDeniedSeconds = 0.3;
constexpr double kHissLoopSeconds = 2.0;
// Every piece of music is in 4/4 at 120 beats a minute: a bar lasts 2 s.
constexpr double kMusicEighthSeconds = 0.25;
constexpr double kBarSeconds = 8 * kMusicEighthSeconds;
// The scene's music loop: eight bars (16 s).
constexpr int kMusicBars = 8;
constexpr double kMusicSeconds = kMusicBars * kBarSeconds;
// The tracks the music sequencer plays (content/music_sequencer.h).
constexpr int kPlayTrackBars = 48;
constexpr int kMenuTrackBars = 12;
constexpr double kWarningSeconds = 0.3;
constexpr double kNearMissSeconds = 0.55;
constexpr double kRewardSeconds = 0.6;
constexpr double kGameOverSeconds = 1.6;
constexpr double kNewBestSeconds = 1.8;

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
// The cues sit with the effects, the warning and the whoosh a little under them.
constexpr double kWarningLufs = -15.0;
constexpr double kNearMissLufs = -15.0;
constexpr double kRewardLufs = -13.0;
constexpr double kGameOverLufs = -14.0;
constexpr double kNewBestLufs = -13.0;

/// Sets the clip's loudness (its loudest moment, or a loop's whole) to `lufs`,
/// keeping its peaks under 0.95.
inline void SetLoudness(std::vector<float>& s, double lufs, bool loop) {
  const ClipLevels levels = MeasureClip(s, kClipSampleRate, loop);
  const double now = loop ? levels.loudness : levels.loudestMoment;
  if (now <= -199.0) return;
  const double gain = std::pow(10.0, (lufs - now) / 20.0);
  for (float& v : s) v = SoftCeiling(static_cast<float>(v * gain));
}

/// A one-shot made: no offset, a fade over its last `fadeSeconds`, at its loudness.
inline std::vector<float> Finished(std::vector<float> s, double fadeSeconds, double lufs) {
  RemoveDc(s, false);
  FadeEnd(s, fadeSeconds);
  SetLoudness(s, lufs, false);
  return s;
}

// The clips' synthesis, one take at a time (effects.cpp, music.cpp).
std::vector<float> Explosion(int take);
std::vector<float> Coin(int take);
std::vector<float> EngineLoop();
std::vector<float> StartWhoosh();
std::vector<float> Click();
std::vector<float> Denied();
std::vector<float> HissLoop();
std::vector<float> Music();

/// Adds bar `bar` of the play track to `s` from `at` seconds and of its
/// intensity layer to `layer` from `layerAt` (music.cpp), and bar `bar` of the
/// menu's track (menu_music.cpp); what rings on past the bar's end goes on
/// into the next, wrapping round the buffer.
void PlayBar(int bar, double at, double layerAt, std::vector<float>& s, std::vector<float>& layer,
             Noise& drums);
void MenuBar(int bar, double at, std::vector<float>& s, Noise& brush);
std::vector<float> Warning();
std::vector<float> NearMiss();
std::vector<float> Reward();
std::vector<float> GameOver();
std::vector<float> NewBest();

/// A struck bell-like note from `start`, ringing for `ring` seconds (effects.cpp).
void Chime(std::vector<float>& s, double start, double ring, double hz, double level);

}  // namespace contrail::content::sounds
