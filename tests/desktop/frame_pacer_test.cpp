// SPDX-License-Identifier: MIT
#include "desktop/frame_pacer.h"

#include <gtest/gtest.h>

namespace desktop {
namespace {

constexpr double kPeriod = 1.0 / 60.0;

TEST(FramePacerTest, SteadyFramesCoverTheTimeBetweenThem) {
  FramePacer pacer(60);
  EXPECT_FLOAT_EQ(pacer.BeginFrame(10.0), 0.0f);
  // Asked 4 ms into the frame, the pacer leaves only the rest of the period: about 16.67 - 4 =
  // 12.67 ms.
  EXPECT_NEAR(pacer.WaitBeforeNextFrame(10.004), kPeriod - 0.004, 1e-9);
  EXPECT_NEAR(pacer.BeginFrame(10.0 + kPeriod), kPeriod, 1e-6);
  EXPECT_NEAR(pacer.BeginFrame(10.0 + 2 * kPeriod), kPeriod, 1e-6);
}

TEST(FramePacerTest, StallAdvancesTheGameByAtMostTheLongestFrameAndDoesNotBurst) {
  FramePacer pacer(60, 0.25f);
  pacer.BeginFrame(0.0);
  pacer.BeginFrame(kPeriod);
  // The window was dragged for three seconds.
  const double late = 3.0;
  // The real gap is about 2.98 s; the second constructor argument caps what the game is told.
  EXPECT_FLOAT_EQ(pacer.BeginFrame(late), 0.25f);
  // The next frame is a whole period away, not due at once to catch up.
  EXPECT_NEAR(pacer.WaitBeforeNextFrame(late), kPeriod, 1e-9);
  double now = late;
  for (int i = 0; i < 10; ++i) {
    now += kPeriod;
    EXPECT_NEAR(pacer.BeginFrame(now), kPeriod, 1e-6);
    // Asked at the very start of each frame, a schedule still behind after the stall would give no
    // wait here.
    EXPECT_GT(pacer.WaitBeforeNextFrame(now), 0.0);
  }
}

TEST(FramePacerTest, ResumedLoopDoesNotCountThePause) {
  FramePacer pacer(60);
  pacer.BeginFrame(1.0);
  pacer.BeginFrame(1.0 + kPeriod);
  pacer.Resume();
  // Without Resume the 49 s gap would count as a long frame; instead timing starts afresh, as on a
  // first frame.
  EXPECT_FLOAT_EQ(pacer.BeginFrame(50.0), 0.0f);
  EXPECT_NEAR(pacer.BeginFrame(50.0 + kPeriod), kPeriod, 1e-6);
}

TEST(FramePacerTest, NoTargetRateLeavesThePaceToVsync) {
  FramePacer pacer(0);
  pacer.BeginFrame(0.0);
  EXPECT_EQ(pacer.WaitBeforeNextFrame(0.0), 0.0);
  pacer.SetTargetFrameRate(30);
  pacer.BeginFrame(0.001);
  // The deadline counts from the frame at 0.0, not the one at 0.001, so about 32.3 ms remain.
  EXPECT_NEAR(pacer.WaitBeforeNextFrame(0.001), 1.0 / 30.0 - 0.001, 1e-9);
}

TEST(FramePacerTest, ClockGoingBackwardsGivesAnEmptyFrame) {
  FramePacer pacer(60);
  pacer.BeginFrame(5.0);
  // The step of -1 s is held at zero, so game time never runs back.
  EXPECT_FLOAT_EQ(pacer.BeginFrame(4.0), 0.0f);
}

}  // namespace
}  // namespace desktop
