#pragma once
/// A sound asset: mono float samples at a sample rate. Shared between the
/// sources that play it (AudioClipPtr) and never changed once made.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace engine {

/// The rate the game's clips are made at and its sound device plays at, so
/// a clip at pitch 1 goes to the speakers sample for sample.
inline constexpr int kAudioSampleRate = 44100;

struct AudioClip;
using AudioClipPtr = std::shared_ptr<const AudioClip>;

/// Shared ownership can be taken from a clip given by reference, so a
/// backend that plays it on another thread keeps it alive while it does.
struct AudioClip : std::enable_shared_from_this<AudioClip> {
  std::string name;
  /// Mono samples in -1..1.
  std::vector<float> samples;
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

  size_t SampleCount() const { return samples.empty() ? silentSampleCount : samples.size(); }
  /// Duration in seconds at pitch 1 (0 for a clip without a valid rate).
  float Length() const {
    return sampleRate > 0 ? static_cast<float>(static_cast<double>(SampleCount()) / sampleRate) : 0.0f;
  }
};

}  // namespace engine
