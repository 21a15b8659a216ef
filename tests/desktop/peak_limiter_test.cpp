// SPDX-License-Identifier: MIT
#include "desktop/peak_limiter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace desktop {
namespace {

constexpr int kLimiterRate = 48000;
constexpr float kLimit = 0.8f;

struct LimiterCase {
  const char* name;
  std::function<float(int)> signal;  // sample i
};

/// What the limiter gives for four tenths of a second of the signal.
std::vector<float> Limited(const LimiterCase& c) {
  PeakLimiter limiter(kLimit, 0.15, kLimiterRate);
  std::vector<float> out;
  for (int i = 0; i < kLimiterRate * 4 / 10; ++i) out.push_back(limiter.Next(c.signal(i)));
  return out;
}

TEST(PeakLimiter, HoldsEverySignalUnderItsCeilingBetweenTheSamplesToo) {
  const double w = 2.0 * M_PI / kLimiterRate;
  const LimiterCase cases[] = {
      {"a sudden loud tone", [=](int i) { return i < 2000 ? 0.0f : 9.0f * float(std::sin(w * 110.0 * i)); }},
      {"a loud tone dying away",
       [=](int i) { return 9.0f * float(std::exp(-i / 4000.0) * std::sin(w * 110.0 * i)); }},
      // Each wave a little louder than the last, and each falling for longer
      // than the lookahead: the window's queue of minima fills to the brim.
      {"a loud tone swelling",
       [=](int i) {
         return float((1.0 + i / 8000.0) * std::sin(w * 110.0 * i) + 0.5 * std::sin(w * 330.0 * i));
       }},
      {"a full-scale square", [=](int i) { return (i / 200) % 2 ? 1.0f : -1.0f; }},
      // Samples that alternate near the ceiling draw a wave above it between them.
      {"a tone at a quarter of the rate",
       [=](int i) { return 0.79f * float(std::sin(w * 12000.0 * i + 0.785)); }},
  };
  for (const LimiterCase& c : cases) {
    const std::vector<float> out = Limited(c);
    float peak = 0.0f;
    for (float v : out) peak = std::max(peak, std::abs(v));
    EXPECT_LE(peak, kLimit + 1e-5f) << c.name;
  }
}

TEST(PeakLimiter, LetsAQuietSignalThroughUntouchedALookaheadLate) {
  PeakLimiter limiter(kLimit, 0.15, kLimiterRate);
  for (int i = 0; i < 4000; ++i) {
    const float in = 0.5f * float(std::sin(2.0 * M_PI * 440.0 * i / kLimiterRate));
    const float out = limiter.Next(in);
    const int from = i - static_cast<int>(PeakLimiter::kLookahead);
    const float expected = from < 0 ? 0.0f : 0.5f * float(std::sin(2.0 * M_PI * 440.0 * from / kLimiterRate));
    ASSERT_FLOAT_EQ(out, expected) << i;
  }
}

}  // namespace
}  // namespace desktop
