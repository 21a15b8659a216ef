// SPDX-License-Identifier: MIT
#pragma once
/// A sound asset: mono 16-bit samples at a sample rate. Shared between the
/// sources that play it (AudioClipPtr) and never changed once made.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {

/// The rate the game's clips are made at and its sound device plays at, so
/// a clip at pitch 1 goes to the speakers sample for sample.
inline constexpr int kAudioSampleRate = 44100;

struct AudioClip;
using AudioClipPtr = std::shared_ptr<const AudioClip>;

/// A sample as a clip keeps it: 16 bits, full scale at ±32767, half what a
/// float takes (the music alone is 700 000 samples); the mix itself is float.
using AudioSample = int16_t;
inline constexpr float kAudioSampleFullScale = 32767.0f;

/// -1..1 to a stored sample (louder is held at full scale).
inline AudioSample ToAudioSample(float v) {
  return static_cast<AudioSample>(std::lround(std::clamp(v, -1.0f, 1.0f) * kAudioSampleFullScale));
}
/// A stored sample back to -1..1.
inline float FromAudioSample(AudioSample s) { return static_cast<float>(s) * (1.0f / kAudioSampleFullScale); }

/// Shared ownership can be taken from a clip given by reference, so a
/// backend that plays it on another thread keeps it alive while it does.
struct AudioClip : std::enable_shared_from_this<AudioClip> {
  std::string name;
  /// Mono samples, full scale at ±32767 (see FromAudioSample).
  std::vector<AudioSample> samples;
  int sampleRate = kAudioSampleRate;
  /// How many samples the clip lasts when `samples` is left out: a run that
  /// plays no sound still needs to know when a clip ends.
  size_t silentSampleCount = 0;
  /// Other takes of the same sound (a second explosion, a third coin). A
  /// backend that plays sound may play one of them, or the clip itself, each
  /// time the clip is asked for, and may bend its pitch by up to
  /// ±`pitchVariation` (0.03 is three per cent); the request, and whatever
  /// records it, still names this clip.
  std::vector<AudioClipPtr> variants;
  float pitchVariation = 0.0f;

  /// Sets the samples from -1..1.
  void SetSamples(std::span<const float> values) {
    samples.resize(values.size());
    std::transform(values.begin(), values.end(), samples.begin(), ToAudioSample);
  }
  /// The samples in -1..1.
  std::vector<float> Floats() const {
    std::vector<float> out(samples.size());
    std::transform(samples.begin(), samples.end(), out.begin(), FromAudioSample);
    return out;
  }

  size_t SampleCount() const { return samples.empty() ? silentSampleCount : samples.size(); }
  /// Duration in seconds at pitch 1 (0 for a clip without a valid rate).
  float Length() const {
    return sampleRate > 0 ? static_cast<float>(static_cast<double>(SampleCount()) / sampleRate) : 0.0f;
  }
};

}  // namespace engine
