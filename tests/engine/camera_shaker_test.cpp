// SPDX-License-Identifier: MIT
#include "engine/camera_shaker.h"

#include <gtest/gtest.h>

#include "engine/runtime.h"
#include "engine/scene.h"

using engine::CameraShaker;
using engine::Quat;
using engine::Vec3;

namespace {

// Runs a camera shaker on a child object at a fixed 60 frames per second and measures how far the
// camera strays from its rest pose. Each test starts one or more shakes, ticks the scene and
// checks the offset, the number of active shakes and the return to rest. Several comparisons with
// rest are exact, so leftover rounding drift would fail them.
constexpr float kFrame = 1.0f / 60.0f;

class CameraShakerTest : public ::testing::Test {
 protected:
  engine::Runtime runtime;
  engine::Scene& scene = runtime.GetScene();
  engine::SceneObject& rig = scene.CreateObject("Rig");
  engine::SceneObject& cam = scene.CreateObject("Camera", &rig);
  CameraShaker& shaker = cam.AddComponent<CameraShaker>();
  const Vec3 rest{0.25f, 3.5f, -7.0f};
  const Quat restRotation = engine::Euler(40, 10, 0);

  void SetUp() override {
    cam.GetTransform().SetLocalPosition(rest);
    cam.GetTransform().SetLocalRotation(restRotation);
    // One frame passes with the rest pose set and no shake active, so tests start from a settled
    // camera.
    scene.Tick(kFrame);
  }
  // Runs frames and returns the largest distance from rest seen.
  float Run(float seconds) {
    float most = 0.0f;
    // Adding a half rounds to the nearest frame; plain truncation could lose one when 0.3 s
    // divides to just under 18.
    for (int i = 0; i < static_cast<int>(seconds / kFrame + 0.5f); ++i) {
      scene.Tick(kFrame);
      most = std::max(most, glm::length(cam.GetTransform().LocalPosition() - rest));
    }
    return most;
  }
};

TEST_F(CameraShakerTest, ReturnsExactlyToRestAfterFadeOut) {
  // Read back from the transform, so the exact comparison does not depend on how the given
  // quaternion was stored.
  const Quat exactRotation = cam.GetTransform().LocalRotation();
  shaker.ShakeOnce(2.0f, 10.0f, 0.0f, 0.5f);
  EXPECT_EQ(shaker.ActiveShakeCount(), 1);
  const float moved = Run(0.3f);
  EXPECT_GT(moved, 0.01f);
  // Never beyond magnitude × influence along each of the three axes.
  EXPECT_LE(moved, 2.0f * 0.15f * std::sqrt(3.0f) * 1.01f);
  EXPECT_NE(cam.GetTransform().LocalRotation(), exactRotation);
  // 0.6 s have now passed, beyond the 0.5 s fade.
  Run(0.3f);
  EXPECT_EQ(shaker.ActiveShakeCount(), 0);
  EXPECT_EQ(cam.GetTransform().LocalPosition(), rest);
  EXPECT_EQ(cam.GetTransform().LocalRotation(), exactRotation);
  Run(0.2f);
  EXPECT_EQ(cam.GetTransform().LocalPosition(), rest);
}

TEST_F(CameraShakerTest, OverlappingShakesEndWithTheLongest) {
  shaker.ShakeOnce(1.0f, 5.0f, 0.0f, 0.2f);
  Run(0.1f);
  // This shake lasts 0.1 + 0.5 s and so ends 0.7 s into the test. At 0.3 s only the first, 0.2 s
  // long, is gone; at 0.8 s both are.
  shaker.ShakeOnce(1.0f, 5.0f, 0.1f, 0.5f);
  EXPECT_EQ(shaker.ActiveShakeCount(), 2);
  Run(0.2f);
  EXPECT_EQ(shaker.ActiveShakeCount(), 1);
  EXPECT_NE(cam.GetTransform().LocalPosition(), rest);
  Run(0.5f);
  EXPECT_EQ(shaker.ActiveShakeCount(), 0);
  EXPECT_EQ(cam.GetTransform().LocalPosition(), rest);
}

TEST_F(CameraShakerTest, FadeInStartsFromRest) {
  shaker.ShakeOnce(3.0f, 10.0f, 1.0f, 1.0f);
  scene.Tick(kFrame);
  const float early = glm::length(cam.GetTransform().LocalPosition() - rest);
  // After one frame a one-second fade-in has reached 1/60 of full strength, so the limit is about
  // 0.013 instead of 0.78.
  EXPECT_LT(early, 3.0f * 0.15f * std::sqrt(3.0f) * kFrame * 1.01f);
}

TEST_F(CameraShakerTest, AMoveByOthersDuringAShakeBecomesTheNewRest) {
  shaker.ShakeOnce(1.0f, 10.0f, 0.0f, 0.3f);
  Run(0.1f);
  const Vec3 moved(5, 5, 5);
  cam.GetTransform().SetLocalPosition(moved);
  Run(0.4f);
  EXPECT_EQ(shaker.ActiveShakeCount(), 0);
  // Compared with a tolerance, unlike the undisturbed case, as the new rest is worked out while an
  // offset is in play.
  EXPECT_NEAR(glm::length(cam.GetTransform().LocalPosition() - moved), 0.0f, 1e-4f);
}

TEST_F(CameraShakerTest, DisablingPutsTheCameraBackAtOnce) {
  shaker.ShakeOnce(1.0f, 10.0f, 0.0f, 5.0f);
  Run(0.2f);
  // No tick follows: disabling itself has to drop the shakes and restore the position.
  shaker.SetEnabled(false);
  EXPECT_EQ(shaker.ActiveShakeCount(), 0);
  EXPECT_EQ(cam.GetTransform().LocalPosition(), rest);
}

TEST_F(CameraShakerTest, ZeroLengthShakeLeavesNoTrace) {
  // With both fades at zero, a single frame must end the shake without leaving an offset.
  shaker.ShakeOnce(5.0f, 10.0f, 0.0f, 0.0f);
  scene.Tick(kFrame);
  EXPECT_EQ(shaker.ActiveShakeCount(), 0);
  EXPECT_EQ(cam.GetTransform().LocalPosition(), rest);
}

}  // namespace
