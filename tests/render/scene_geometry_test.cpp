// SPDX-License-Identifier: MIT
// The soft effects' geometry: blob shadows tell height by their gap, size and
// darkness, and lie only under what is in the air; trail ribbons face the
// camera, narrow or widen and fade with age, and end invisibly.

#include "render/scene_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/runtime.h"
#include "engine/scene.h"
#include "engine/scene_object.h"
#include "support/fresh_runtime.h"

namespace contrail::test {
namespace {

using engine::Mat4;
using engine::Vec3;

constexpr int kFloats = 10;  // per vertex

struct Quad {
  Vec3 center{0.0f};
  float width = 0, depth = 0, alpha = 0, y = 0;
};

/// The box around the six vertices of the one shadow written.
Quad ShadowOf(const std::vector<float>& v) {
  Vec3 lo(1e9f), hi(-1e9f);
  for (size_t i = 0; i < v.size(); i += kFloats) {
    const Vec3 p(v[i], v[i + 1], v[i + 2]);
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  return {(lo + hi) * 0.5f, hi.x - lo.x, hi.z - lo.z, v[9], lo.y};
}

const engine::Bounds kUnitBox(Vec3(0.0f), Vec3(1.0f));
const Vec3 kStraightDown(0, -1, 0);

Mat4 At(Vec3 p) { return glm::translate(Mat4(1.0f), p); }

TEST(BlobShadowTest, LiesOnTheGroundUnderWhatIsInTheAir) {
  std::vector<float> v;
  ASSERT_TRUE(render::AppendBlobShadow(kUnitBox, At(Vec3(4, 3, -2)), -1.0f, kStraightDown, {}, v));
  ASSERT_EQ(v.size(), 6u * kFloats);
  const Quad q = ShadowOf(v);
  EXPECT_FLOAT_EQ(q.y, -1.0f);
  EXPECT_NEAR(q.center.x, 4.0f, 1e-5f);
  EXPECT_NEAR(q.center.z, -2.0f, 1e-5f);
}

TEST(BlobShadowTest, NoneForWhatRestsOnTheGroundOrIsTooHigh) {
  std::vector<float> v;
  // The ground tile itself, and a box standing on it.
  EXPECT_FALSE(render::AppendBlobShadow(kUnitBox, At(Vec3(0, 0, 0)), 0.0f, kStraightDown, {}, v));
  EXPECT_FALSE(render::AppendBlobShadow(kUnitBox, At(Vec3(0, 0.5f, 0)), 0.0f, kStraightDown, {}, v));
  render::BlobShadowLook look;
  look.fadeHeight = 10.0f;
  EXPECT_FALSE(render::AppendBlobShadow(kUnitBox, At(Vec3(0, 12, 0)), 0.0f, kStraightDown, look, v));
  EXPECT_TRUE(v.empty());
}

// What a player judges height by: the higher, the farther along the light,
// the wider and the fainter.
TEST(BlobShadowTest, HigherMeansFartherWiderAndFainter) {
  const Vec3 slanted(0.5f, -1.0f, 0.0f);
  std::vector<float> low, high;
  ASSERT_TRUE(render::AppendBlobShadow(kUnitBox, At(Vec3(0, 2, 0)), 0.0f, slanted, {}, low));
  ASSERT_TRUE(render::AppendBlobShadow(kUnitBox, At(Vec3(0, 8, 0)), 0.0f, slanted, {}, high));
  const Quad a = ShadowOf(low), b = ShadowOf(high);
  EXPECT_NEAR(a.center.x, 1.0f, 1e-4f);  // half a unit along per unit down
  EXPECT_NEAR(b.center.x, 4.0f, 1e-4f);
  EXPECT_GT(b.width, a.width);
  EXPECT_LT(b.alpha, a.alpha);
}

TEST(BlobShadowTest, FollowsTheFootprintAsTheObjectTurnsAndBanks) {
  const engine::Bounds wide(Vec3(0.0f), Vec3(4.0f, 0.4f, 1.0f));  // wings across x
  std::vector<float> level, turned, banked;
  render::AppendBlobShadow(wide, At(Vec3(0, 3, 0)), 0.0f, kStraightDown, {}, level);
  render::AppendBlobShadow(wide, At(Vec3(0, 3, 0)) * glm::rotate(Mat4(1.0f), 1.5707963f, Vec3(0, 1, 0)), 0.0f,
                           kStraightDown, {}, turned);
  render::AppendBlobShadow(wide, At(Vec3(0, 3, 0)) * glm::rotate(Mat4(1.0f), 1.0f, Vec3(0, 0, 1)), 0.0f,
                           kStraightDown, {}, banked);
  const Quad l = ShadowOf(level), t = ShadowOf(turned), b = ShadowOf(banked);
  EXPECT_GT(l.width, 3.0f * l.depth);
  EXPECT_GT(t.depth, 3.0f * t.width);  // turned a quarter: the long side runs along z
  EXPECT_LT(b.width, 0.7f * l.width);  // banked: the wings' shadow shortens
}

class TrailRibbonTest : public ::testing::Test {
 protected:
  FreshRuntime runtime;
  engine::TrailRenderer& trail = runtime.GetScene().CreateObject("Tip").AddComponent<engine::TrailRenderer>();
  std::vector<engine::TrailRenderer::Point> points;
  std::vector<float> out;

  void SetUp() override {
    trail.lifetime = 1.0f;
    trail.startWidth = 0.2f;
    trail.endWidth = 1.0f;
    trail.startColor = engine::Vec4(1, 1, 1, 0.8f);
    trail.endColor = engine::Vec4(1, 1, 1, 0.0f);
  }
};

TEST_F(TrailRibbonTest, NothingWithoutTwoDistinctPoints) {
  render::AppendTrailRibbon(trail, Vec3(0.0f), points, 0.0, Vec3(0, 10, 0), out);
  EXPECT_TRUE(out.empty());
  points.push_back({Vec3(0.0f), 0.0});  // on top of the head
  render::AppendTrailRibbon(trail, Vec3(0.0f), points, 0.0, Vec3(0, 10, 0), out);
  EXPECT_TRUE(out.empty());
}

TEST_F(TrailRibbonTest, FacesTheCameraWidensWithAgeAndEndsInvisible) {
  // A trail along z seen from straight above: its width lies along x.
  points = {{Vec3(0, 0, -1), 9.5}, {Vec3(0, 0, -2), 9.0}};
  render::AppendTrailRibbon(trail, Vec3(0, 0, 0), points, 10.0, Vec3(0, 50, 0), out);
  ASSERT_EQ(out.size(), 2u * 6u * kFloats);  // two segments
  float headWidth = 0, tailWidth = 0, tailAlpha = 1, headAlpha = 0;
  for (size_t i = 0; i < out.size(); i += kFloats) {
    EXPECT_NEAR(out[i + 1], 0.0f, 1e-5f);  // flat toward the camera: no height
    const float x = std::abs(out[i]), z = out[i + 2];
    if (std::abs(z) < 1e-4f) headWidth = 2 * x, headAlpha = out[i + 9];
    if (std::abs(z + 2) < 1e-4f) tailWidth = 2 * x, tailAlpha = out[i + 9];
  }
  EXPECT_NEAR(headWidth, 0.2f, 1e-4f);
  EXPECT_NEAR(headAlpha, 0.8f, 1e-5f);
  EXPECT_NEAR(tailWidth, 0.2f + 0.8f * 1.0f, 1e-4f);  // a second old: the end width
  EXPECT_EQ(tailAlpha, 0.0f);
}

}  // namespace
}  // namespace contrail::test
