// SPDX-License-Identifier: MIT
// The trail keeps the recent positions of its object in a fixed ring: points
// far enough apart, newest first, dropped with age, forgotten when the object
// goes away, and never a streak from where a reused object was before.

#include "engine/trail_renderer.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/runtime.h"
#include "engine/scene.h"
#include "engine/scene_object.h"
#include "engine/transform.h"

namespace {

using engine::TrailRenderer;
using engine::Vec3;

class TrailRendererTest : public ::testing::Test {
 protected:
  engine::Runtime runtime;
  engine::Scene& scene = runtime.GetScene();
  engine::SceneObject& obj = scene.CreateObject("Missile");
  TrailRenderer& trail = obj.AddComponent<TrailRenderer>();
  std::vector<TrailRenderer::Point> points;

  void SetUp() override {
    runtime.GetTime().maximumDeltaTime = 1.0f;
    trail.lifetime = 1.0f;
    trail.minVertexDistance = 0.5f;
  }
  /// One frame of 0.125 s with the object at `p`.
  void FrameAt(Vec3 p) {
    obj.GetTransform().SetPosition(p);
    scene.Tick(0.125f);
  }
  std::vector<TrailRenderer::Point> Alive() {
    trail.CollectPoints(runtime.GetTime().time, points);
    return points;
  }
};

TEST_F(TrailRendererTest, KeepsPointsFarEnoughApartNewestFirst) {
  for (const float x : {0.0f, 0.2f, 0.6f, 0.7f, 1.4f}) FrameAt(Vec3(x, 0, 0));
  const auto alive = Alive();
  ASSERT_EQ(alive.size(), 3u);  // 0, 0.6 and 1.4: the others were too close to the last kept
  EXPECT_FLOAT_EQ(alive[0].position.x, 1.4f);
  EXPECT_FLOAT_EQ(alive[1].position.x, 0.6f);
  EXPECT_FLOAT_EQ(alive[2].position.x, 0.0f);
  EXPECT_GT(alive[0].time, alive[2].time);
}

TEST_F(TrailRendererTest, PointsOlderThanTheLifetimeAreLeftOut) {
  FrameAt(Vec3(0, 0, 0));
  for (int i = 0; i < 12; ++i) FrameAt(Vec3(0, 0, 0));  // 1.5 s standing still
  const auto alive = Alive();
  EXPECT_TRUE(alive.empty());
  FrameAt(Vec3(5, 0, 0));
  ASSERT_EQ(Alive().size(), 1u);
}

TEST_F(TrailRendererTest, RingWrapsWithoutGrowing) {
  trail.lifetime = 1000.0f;
  for (int i = 0; i < TrailRenderer::kCapacity * 3; ++i) FrameAt(Vec3(static_cast<float>(i), 0, 0));
  EXPECT_EQ(trail.PointCount(), TrailRenderer::kCapacity);
  const auto alive = Alive();
  ASSERT_EQ(alive.size(), static_cast<size_t>(TrailRenderer::kCapacity));
  EXPECT_FLOAT_EQ(alive.front().position.x, TrailRenderer::kCapacity * 3 - 1.0f);
  EXPECT_FLOAT_EQ(alive.back().position.x, TrailRenderer::kCapacity * 2.0f);
}

// A pooled missile goes back to its pool and comes out somewhere else.
TEST_F(TrailRendererTest, DeactivationAndReuseForgetTheOldPath) {
  FrameAt(Vec3(0, 0, 0));
  FrameAt(Vec3(3, 0, 0));
  ASSERT_EQ(trail.PointCount(), 2);
  obj.SetActive(false);
  EXPECT_EQ(trail.PointCount(), 0);
  obj.GetTransform().SetPosition(Vec3(100, 0, 0));
  obj.SetActive(true);
  FrameAt(Vec3(101, 0, 0));
  const auto alive = Alive();
  ASSERT_FALSE(alive.empty());
  for (const auto& p : alive) EXPECT_GE(p.position.x, 100.0f);
}

TEST_F(TrailRendererTest, CloneHasARingOfItsOwn) {
  FrameAt(Vec3(0, 0, 0));
  engine::SceneObject& copy = scene.Instantiate(obj);
  auto* other = copy.GetComponent<TrailRenderer>();
  ASSERT_NE(other, nullptr);
  other->Clear();
  EXPECT_EQ(trail.PointCount(), 1);
  other->Record(Vec3(9, 9, 9), 0.0);
  other->Record(Vec3(0, 9, 9), 0.0);
  EXPECT_EQ(other->PointCount(), 2);
  EXPECT_EQ(trail.PointCount(), 1);
}

}  // namespace
