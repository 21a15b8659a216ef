// SPDX-License-Identifier: MIT
#pragma once
/// The mix's last stage: holds every sample under a ceiling without a step.
/// It looks a little ahead (kLookahead samples, the delay it adds), so the
/// gain is already down when a peak arrives, and it eases down over that
/// time instead of dropping at once, then lets go slowly. Fixed buffers: it
/// never allocates.

#include <array>
#include <cstddef>

namespace desktop {

class PeakLimiter {
 public:
  /// 1.3 ms at 48 kHz.
  static constexpr size_t kLookahead = 64;

  PeakLimiter(float ceiling, double releaseSeconds, int rate);

  /// Takes the next sample in and gives the one kLookahead samples before it, limited.
  float Next(float in);
  /// The gain on the sample Next last gave.
  float Gain() const { return gain_; }

 private:
  float ceiling_, release_;
  std::array<float, kLookahead> delay_{};
  // The needed gains of the last kLookahead + 1 samples, as a queue of
  // rising minima (front: the window's smallest).
  std::array<float, kLookahead + 1> minValue_{};
  std::array<size_t, kLookahead + 1> minAt_{};
  size_t minHead_ = 0, minCount_ = 0;
  // The window's minima of the last kLookahead samples, averaged.
  std::array<float, kLookahead> smooth_{};
  double smoothSum_ = static_cast<double>(kLookahead);
  // The last 2 * kTaps samples, and the sinc that reads between them.
  static constexpr size_t kTaps = 8, kPhases = 3;
  std::array<float, 2 * kTaps> history_{};
  float kernel_[kPhases][2 * kTaps];
  size_t at_ = 0;
  float gain_ = 1.0f;
};

}  // namespace desktop
