// SPDX-License-Identifier: MIT
#include "engine/drawn_poses.h"

#include <gtest/gtest.h>

#include "engine/behaviour.h"
#include "engine/camera_shaker.h"
#include "engine/runtime.h"
#include "engine/scene.h"

using engine::Vec3;

namespace drawn_poses_test {

constexpr float kDrawFrame = 1.0f / 60.0f;

/// Moves its object one unit along x in every physics step.
class StepMover : public engine::Behaviour {
 public:
  ENGINE_COMPONENT(StepMover)

 protected:
  void OnPhysicsStep() override { GetTransform().Translate(Vec3(1, 0, 0), engine::Space::World); }
};

struct DrawnPosesTest : ::testing::Test {
  engine::Runtime runtime;
  engine::Scene& scene = runtime.GetScene();
  engine::SceneObject& body = scene.CreateObject("Body");
  engine::SceneObject& child = scene.CreateObject("Child", &body);
  engine::DrawnPoses poses;

  DrawnPosesTest() {
    body.AddComponent<StepMover>();
    body.GetTransform().drawnBetweenSteps = true;
    child.GetTransform().SetLocalPosition(Vec3(0, 0, 2));
  }
  /// Where the body is drawn now; the scene is checked to be untouched after.
  float DrawnX() {
    const Vec3 before = body.GetTransform().Position();
    const uint32_t version = body.GetTransform().Version();
    poses.Apply(scene, nullptr);
    const float x = body.GetTransform().Position().x;
    EXPECT_FLOAT_EQ(child.GetTransform().Position().x, x);  // children ride along
    poses.Restore();
    EXPECT_EQ(body.GetTransform().Position(), before);
    EXPECT_EQ(body.GetTransform().Version(), version);
    return x;
  }
};

TEST_F(DrawnPosesTest, EveryFrameAdvancesByTheSameStepAtSixtyFramesAndFiftySteps) {
  for (int i = 0; i < 12; ++i) scene.Tick(kDrawFrame);
  float last = DrawnX();
  for (int i = 0; i < 30; ++i) {
    scene.Tick(kDrawFrame);
    const float x = DrawnX();
    // 50 steps of a unit a second, seen 60 times a second.
    EXPECT_NEAR(x - last, 50.0f / 60.0f, 1e-3f) << "frame " << i;
    // Never ahead of the simulation, never a whole step behind it.
    EXPECT_LE(x, body.GetTransform().Position().x + 1e-4f);
    EXPECT_GT(x, body.GetTransform().Position().x - 1.0f - 1e-4f);
    last = x;
  }
}

TEST_F(DrawnPosesTest, JumpsAndBodiesNotMarkedAreDrawnWhereTheyAre) {
  for (int i = 0; i < 5; ++i) scene.Tick(kDrawFrame);
  // Put somewhere new between steps: no sweep across the field.
  body.GetTransform().SetPosition(Vec3(100, 0, 0));
  EXPECT_FLOAT_EQ(DrawnX(), 100.0f);
  scene.Tick(kDrawFrame);
  body.GetTransform().drawnBetweenSteps = false;
  EXPECT_FLOAT_EQ(DrawnX(), body.GetTransform().Position().x);
}

TEST_F(DrawnPosesTest, AShakeThatOnlyDrawsMovesTheDrawingAlone) {
  engine::SceneObject& cam = scene.CreateObject("Camera");
  auto& shaker = cam.AddComponent<engine::CameraShaker>();
  shaker.drawnOnly = true;
  scene.Tick(kDrawFrame);
  shaker.ShakeOnce(3.0f, 10.0f, 0.0f, 1.0f);
  float drawnMost = 0.0f;
  for (int i = 0; i < 20; ++i) {
    scene.Tick(kDrawFrame);
    EXPECT_EQ(cam.GetTransform().Position(), Vec3(0.0f));
    poses.Apply(scene, &shaker);
    drawnMost = std::max(drawnMost, glm::length(cam.GetTransform().Position()));
    poses.Restore();
  }
  EXPECT_GT(drawnMost, 0.05f);
  EXPECT_EQ(cam.GetTransform().Position(), Vec3(0.0f));
}

}  // namespace drawn_poses_test
