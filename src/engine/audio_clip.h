#pragma once
/// A sound asset: mono float samples at a sample rate. Shared between the
/// sources that play it (AudioClipPtr) and never changed once made.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct AudioClip {
  std::string name;
  /// Mono samples in -1..1.
  std::vector<float> samples;
  int sampleRate = 44100;
  /// How many samples the clip lasts when `samples` is left out: a run that
  /// plays no sound still needs to know when a clip ends.
  size_t silentSampleCount = 0;

  size_t SampleCount() const { return samples.empty() ? silentSampleCount : samples.size(); }
  /// Duration in seconds at pitch 1 (0 for a clip without a valid rate).
  float Length() const {
    return sampleRate > 0 ? static_cast<float>(static_cast<double>(SampleCount()) / sampleRate) : 0.0f;
  }
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

}  // namespace engine
