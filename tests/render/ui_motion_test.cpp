// SPDX-License-Identifier: MIT
// The interface's motion is drawing only: a popup eases in and settles, a
// refused widget shakes and comes to rest where it was.

#include "render/ui_motion.h"

#include <gtest/gtest.h>

#include <cmath>

namespace render::ui_motion {
namespace {

TEST(UiMotion, APopupEasesInFromNothingAndSettlesAtItsEnd) {
  struct Case {
    float seconds;
    float backdrop, content,
        scale;  // < 0: only checked to lie strictly between 0 and 1 (or the scale's range)
  };
  const Case cases[] = {
      {-1.0f, 0.0f, 0.0f, 0.88f},  // a clock that went back shows the start
      {0.0f, 0.0f, 0.0f, 0.88f},  {0.1f, -1.0f, -1.0f, -1.0f}, {kEntranceSeconds, 1.0f, 1.0f, 1.0f},
      {10.0f, 1.0f, 1.0f, 1.0f},
  };
  for (const Case& c : cases) {
    const Entrance e = EntranceAt(c.seconds);
    if (c.backdrop >= 0) {
      EXPECT_NEAR(e.backdropAlpha, c.backdrop, 1e-5f) << c.seconds;
      EXPECT_NEAR(e.contentAlpha, c.content, 1e-5f) << c.seconds;
      EXPECT_NEAR(e.scale, c.scale, 1e-5f) << c.seconds;
    } else {
      EXPECT_GT(e.backdropAlpha, 0.0f);
      EXPECT_LT(e.backdropAlpha, 1.0f);
      EXPECT_GT(e.scale, 0.88f);
    }
  }
  EXPECT_NEAR(EntranceAt(kEntranceSeconds).rise, 0.0f, 1e-6f);
  // The backdrop only ever darkens, and the panel never shrinks below its start
  // or overshoots by more than a few per cent.
  float last = -1.0f;
  for (float t = 0.0f; t <= kEntranceSeconds + 0.05f; t += 1.0f / 240.0f) {
    const Entrance e = EntranceAt(t);
    EXPECT_GE(e.backdropAlpha, last) << t;
    last = e.backdropAlpha;
    EXPECT_GE(e.scale, 0.88f - 1e-5f) << t;
    EXPECT_LE(e.scale, 1.05f) << t;
  }
}

TEST(UiMotion, ARefusedWidgetShakesBothWaysAndComesToRest) {
  const float amplitude = 14.0f;
  float lo = 0.0f, hi = 0.0f;
  for (float t = 0.0f; t < kShakeSeconds; t += 1.0f / 240.0f) {
    const float x = ShakeOffset(t, amplitude);
    EXPECT_LE(std::abs(x), amplitude) << t;
    lo = std::min(lo, x);
    hi = std::max(hi, x);
  }
  EXPECT_LT(lo, -amplitude * 0.3f);
  EXPECT_GT(hi, amplitude * 0.3f);
  for (float t : {-0.1f, 0.0f, kShakeSeconds, 1.0f}) EXPECT_NEAR(ShakeOffset(t, amplitude), 0.0f, 1e-4f) << t;
}

}  // namespace
}  // namespace render::ui_motion
