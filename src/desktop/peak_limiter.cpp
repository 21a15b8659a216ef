// SPDX-License-Identifier: MIT
#include "desktop/peak_limiter.h"

#include <algorithm>
#include <cmath>

namespace desktop {

PeakLimiter::PeakLimiter(float ceiling, double releaseSeconds, int rate)
    : ceiling_(ceiling), release_(static_cast<float>(1.0 - std::exp(-1.0 / (releaseSeconds * rate)))) {
  smooth_.fill(1.0f);
  constexpr double kPi = 3.141592653589793;
  for (size_t p = 0; p < kPhases; ++p)
    for (size_t k = 0; k < 2 * kTaps; ++k) {
      // Between the samples kTaps - 1 and kTaps back from the newest, at (p + 1) / 4.
      const double x =
          static_cast<double>(k) - (static_cast<double>(kTaps) - 1.0) - (p + 1.0) / (kPhases + 1.0);
      const double sinc = std::sin(kPi * x) / (kPi * x);
      const double window = 0.5 + 0.5 * std::cos(kPi * x / kTaps);
      kernel_[p][k] = static_cast<float>(sinc * window);
    }
}

float PeakLimiter::Next(float in) {
  constexpr size_t kWindow = kLookahead + 1;
  const size_t now = at_++;
  // The wave's height between the samples as well as at them, read at
  // quarter steps through a windowed sinc, so the peaks a speaker's converter
  // draws between the samples stay under the ceiling too. The point read lies
  // kTaps samples back, well inside the lookahead.
  history_[now % history_.size()] = in;
  float level = std::abs(in);
  for (size_t p = 0; p < kPhases; ++p) {
    float v = 0.0f;
    for (size_t k = 0; k < 2 * kTaps; ++k) v += kernel_[p][k] * history_[(now + 1 + k) % history_.size()];
    level = std::max(level, std::abs(v));
  }
  const float needed = level > ceiling_ ? ceiling_ / level : 1.0f;
  // The smallest needed gain from the sample going out to the one coming in:
  // what has left the window goes first, so the queue never holds more than it.
  while (minCount_ > 0 && now - minAt_[minHead_] >= kWindow) {
    minHead_ = (minHead_ + 1) % kWindow;
    --minCount_;
  }
  while (minCount_ > 0 && minValue_[(minHead_ + minCount_ - 1) % kWindow] >= needed) --minCount_;
  minValue_[(minHead_ + minCount_) % kWindow] = needed;
  minAt_[(minHead_ + minCount_) % kWindow] = now;
  ++minCount_;
  const float least = minValue_[minHead_];
  // Averaged over the lookahead, the gain eases down and is at its lowest
  // by the time the peak goes out.
  float& oldest = smooth_[now % kLookahead];
  smoothSum_ += least - oldest;
  oldest = least;
  const float eased = static_cast<float>(smoothSum_ / kLookahead);
  gain_ = eased < gain_ ? eased : gain_ + (eased - gain_) * release_;
  float& slot = delay_[now % kLookahead];
  const float out = slot;  // the sample kLookahead ago
  slot = in;
  return out * gain_;
}

}  // namespace desktop
