// SPDX-License-Identifier: MIT
// The missile pointers' places on the screen's edge, and their fanning out.

#include "content/pointer_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace contrail::content {
namespace {

using engine::Vec2;

// The sides are given as left, bottom, right, top, so the way round is 2 × (460 + 660) = 2240
// units. Distance along the edge starts at the bottom left corner and runs right along the bottom
// first, which the checks at 10 and -10 below rely on.
const EdgeFrame kFrame{40.0f, 100.0f, 500.0f, 760.0f};  // 460 × 660

TEST(EdgeFrame, ARayFromInsideLeavesOnTheSideItHeadsForAndComesBackFromAroundTheEdge) {
  struct Case {
    Vec2 from, direction, exit;
  };
  // In the slanted case the right side is reached after 230 / 0.6 = 383.3 units and the top only
  // after 330 / 0.8 = 412.5, so the ray leaves on the right at y = 430 + 0.8 × 383.3 = 736.67.
  const Case cases[] = {
      {{270, 430}, {1, 0}, {500, 430}},            // right
      {{270, 430}, {-1, 0}, {40, 430}},            // left
      {{270, 430}, {0, 1}, {270, 760}},            // up
      {{270, 430}, {0, -1}, {270, 100}},           // down
      {{270, 430}, {0.6f, 0.8f}, {500, 736.67f}},  // up and right: the right side first
      {{270, 430}, {0, 0}, {270, 430}},            // no direction: where it is
      {{270, 20}, {0, 1}, {270, 760}},             // from below the frame: taken in first
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.direction.x << "," << c.direction.y);
    const Vec2 exit = kFrame.Exit(c.from, c.direction);
    EXPECT_NEAR(exit.x, c.exit.x, 0.05f);
    EXPECT_NEAR(exit.y, c.exit.y, 0.05f);
  }
  // Round the edge and back, corners and the seam included.
  for (float u = 0.0f; u < kFrame.Perimeter(); u += 37.0f) {
    // At turns a distance into a point and Around turns it back, so 37 gives (77, 100) and must
    // return 37.
    const Vec2 p = kFrame.At(u);
    EXPECT_NEAR(kFrame.Around(p), u, 0.01f) << u;
  }
  EXPECT_NEAR(kFrame.At(kFrame.Perimeter() + 10.0f).x, 50.0f, 0.01f) << "past a whole loop";
  EXPECT_NEAR(kFrame.At(-10.0f).y, 110.0f, 0.01f) << "before the start";
}

// The shorter way between two places on the loop. On a loop of 400, places 5 and 395 differ by 390
// one way and 10 the other, so they are 10 apart.
float Apart(float a, float b, float loop) {
  const float d = std::fmod(std::abs(a - b), loop);
  return std::min(d, loop - d);
}

TEST(FanOut, CrowdedPlacesSpreadAboutTheirMiddleAndTheRestStay) {
  constexpr float kLoop = 400.0f, kGap = 20.0f;
  struct Case {
    const char* what;
    std::vector<float> in, out;
  };
  // A crowded group keeps its mean: 100 and 102 average 101 and end 10 to either side. Across the
  // seam, 5 and 395 average 0 and end at 10 and 390.
  const std::vector<Case> cases = {
      {"two overlapping", {100, 102}, {91, 111}},
      {"three in one place, listed out of order", {101, 100, 102}, {101, 81, 121}},
      {"a crowded pair beside one far away", {300, 100, 104}, {300, 92, 112}},
      {"already apart", {10, 50, 90}, {10, 50, 90}},
      {"across the loop's seam", {5, 395}, {10, 390}},
      {"one pushed into its neighbour joins it", {100, 110, 135}, {95, 115, 135}},
      {"a lone one", {123}, {123}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<float> around = c.in;
    // FanOut rewrites the places in their original order and needs a second array of the same
    // length to work in, which the caller supplies.
    std::vector<size_t> order(around.size());
    FanOut(around.data(), order.data(), around.size(), kLoop, kGap);
    ASSERT_EQ(around.size(), c.out.size());
    for (size_t i = 0; i < around.size(); ++i) EXPECT_NEAR(around[i], c.out[i], 0.01f) << i;
    for (size_t i = 0; i < around.size(); ++i)
      for (size_t j = i + 1; j < around.size(); ++j)
        EXPECT_GE(Apart(around[i], around[j], kLoop), kGap - 0.01f);
  }
  // More than the loop holds at the gap: evenly round it.
  std::vector<float> many(8, 50.0f);
  // Eight places at a gap of 20 would need 160 units of a loop of 100, so the gap shrinks to 100 /
  // 8 = 12.5.
  std::vector<size_t> order(many.size());
  FanOut(many.data(), order.data(), many.size(), 100.0f, kGap);
  std::sort(many.begin(), many.end());
  for (size_t i = 1; i < many.size(); ++i) EXPECT_NEAR(many[i] - many[i - 1], 12.5f, 0.01f);
}

TEST(PointerLayout, TheFrameKeepsClearOfTheScoreAndTheBanner) {
  PointerLayout layout;
  // On this 540 by 960 screen the bottom must lie above 96, the top below 780, and each side more
  // than 20 in from the screen's edge.
  const EdgeFrame f = layout.FrameFor(540.0f, 960.0f);
  EXPECT_GT(f.bottom, 960.0f * 0.1f) << "above the banner";
  EXPECT_LT(f.top, 960.0f - 180.0f) << "below the score and the coins";
  EXPECT_GT(f.left, 20.0f);
  EXPECT_LT(f.right, 520.0f);
}

}  // namespace
}  // namespace contrail::content
