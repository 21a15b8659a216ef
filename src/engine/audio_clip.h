#pragma once
/// A sound asset: mono float samples at a sample rate. Shared between the
/// sources that play it (AudioClipPtr) and never changed once made.

#include <memory>
#include <string>
#include <vector>

namespace engine {

struct AudioClip {
  std::string name;
  /// Mono samples in -1..1.
  std::vector<float> samples;
  int sampleRate = 44100;

  /// Duration in seconds at pitch 1 (0 for a clip without a valid rate).
  float Length() const {
    return sampleRate > 0 ? static_cast<float>(static_cast<double>(samples.size()) / sampleRate) : 0.0f;
  }
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

}  // namespace engine
