// SPDX-License-Identifier: MIT
#include "missiles/follow_target_task.h"

#include <gtest/gtest.h>

#include "engine/transform.h"
#include "missile_fixture.h"

namespace contrail::test {
namespace {

using engine::Vec3;

class GuidanceTest : public MissileTest {
 protected:
  GuidanceTest() {
    target = &Make("Plane");
    missile = &Make("Missile");
    engine = &AddStillEngine(*missile);
    task = &AddGuidance(*missile, *engine, target);
    task->updateRate = 0.1f;
    Frame(0.1f);  // start hooks
  }

  /// What the pools do when they hand the missile out.
  void Obtain() {
    task->OnObtain();
    task->ResetDefault();
  }
  /// One sampling interval with the target at `p` during it.
  void SampleAt(const Vec3& p) {
    target->GetTransform().SetPosition(p);
    Frame(0.1f);
  }
  float Steering() const { return engine->Speed().x; }

  engine::SceneObject* target = nullptr;
  engine::SceneObject* missile = nullptr;
  Engine* engine = nullptr;
  FollowTargetTask* task = nullptr;
};

TEST_F(GuidanceTest, QueueKeepsTheNewestSamplesUpToItsLength) {
  task->MaxPositionsQueueLength = 3;
  Obtain();
  EXPECT_EQ(task->QueuedCount(), 0);  // the first sample is cleared at once
  for (int k = 1; k <= 7; ++k) {
    SampleAt(Vec3(static_cast<float>(k), 0, 0));
    EXPECT_EQ(task->QueuedCount(), std::min(k, 3));
    EXPECT_FLOAT_EQ(task->QueuedPosition(task->QueuedCount() - 1).x, static_cast<float>(k));
  }
  EXPECT_FLOAT_EQ(task->QueuedPosition(0).x, 5.0f);
  EXPECT_FLOAT_EQ(task->QueuedPosition(1).x, 6.0f);
}

TEST_F(GuidanceTest, SteersAtTheOldestSample) {
  task->MaxPositionsQueueLength = 2;
  Obtain();
  SampleAt(Vec3(10, 0, 10));   // oldest: ahead and to the right
  SampleAt(Vec3(-10, 0, 10));  // newest: ahead and to the left
  ASSERT_EQ(task->QueuedCount(), 2);
  Frame(0.02f);
  EXPECT_NEAR(Steering(), 45.0f, 1e-3f);
  // Newer samples push the old aim out of the queue.
  SampleAt(Vec3(-10, 0, 10));
  Frame(0.02f);
  EXPECT_NEAR(Steering(), -45.0f, 1e-3f);
}

struct AimCase {
  const char* name;
  float missileYaw;
  Vec3 plane;
  float steering;
};

class StillPlaneTest : public GuidanceTest, public ::testing::WithParamInterface<AimCase> {};

TEST_P(StillPlaneTest, SteersBySignedAngleToTheStillPlane) {
  const AimCase& c = GetParam();
  missile->GetTransform().SetEulerAngles(Vec3(0, c.missileYaw, 0));
  target->GetTransform().SetPosition(c.plane);
  Obtain();
  Frame(0.1f);
  for (int i = 0; i < 6; ++i) Frame(0.1f);
  ASSERT_EQ(task->QueuedCount(), 5);  // filled with equal samples
  EXPECT_NEAR(Steering(), c.steering, 1e-3f) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Aims, StillPlaneTest,
    ::testing::Values(AimCase{"ahead", 0, Vec3(0, 0, 20), 0.0f}, AimCase{"right", 0, Vec3(20, 0, 0), 90.0f},
                      AimCase{"left", 0, Vec3(-20, 0, 0), -90.0f},
                      // Exactly behind lies on neither side: full turn to the right.
                      AimCase{"behind", 0, Vec3(0, 0, -20), 180.0f},
                      AimCase{"on the missile", 0, Vec3(0, 0, 0), 0.0f},
                      AimCase{"turned missile, plane ahead on world z", 30, Vec3(0, 0, 20), -30.0f}),
    [](const ::testing::TestParamInfo<AimCase>& info) { return std::to_string(info.index); });

TEST_F(GuidanceTest, DoesNotSteerDuringTheFirstIntervalAfterObtaining) {
  target->GetTransform().SetPosition(Vec3(20, 0, 0));
  engine->HandleInput(1.0f, 7.0f);  // the last command before it left the pool
  Obtain();
  // The physics steps of the next frame come before the first sample is due.
  Frame(0.1f);
  EXPECT_FLOAT_EQ(Steering(), 7.0f);
  EXPECT_EQ(task->QueuedCount(), 1);
  Frame(0.02f);
  EXPECT_NEAR(Steering(), 90.0f, 1e-3f);
}

TEST_F(GuidanceTest, NotMovableIgnoresSamplesAndKeepsTheLastCommand) {
  target->GetTransform().SetPosition(Vec3(20, 0, 0));
  Obtain();
  engine->HandleInput(1.0f, 3.0f);
  task->isMovable = false;
  Frame(0.1f);
  Frame(0.1f);
  EXPECT_GT(task->QueuedCount(), 0);
  EXPECT_FLOAT_EQ(Steering(), 3.0f);
}

TEST_F(GuidanceTest, PauseStopsSamplingAndSwitchesTheEngineOff) {
  target->GetTransform().SetPosition(Vec3(20, 0, 0));
  Obtain();
  Frame(0.1f);
  Frame(0.02f);
  ASSERT_GT(task->QueuedCount(), 0);
  task->Pause();
  EXPECT_EQ(task->QueuedCount(), 0);
  EXPECT_FALSE(task->isMovable);
  EXPECT_FALSE(engine->IsActive());
  EXPECT_EQ(engine->Speed(), Vec3(0.0f));
  Frame(0.1f);
  Frame(0.1f);
  EXPECT_EQ(task->QueuedCount(), 0);

  // Handed out again: the engine comes back on, from standstill.
  Obtain();
  EXPECT_TRUE(engine->IsActive());
  EXPECT_TRUE(task->isMovable);
}

TEST_F(GuidanceTest, OnFreeStopsSamplingButLeavesTheEngineOn) {
  Obtain();
  Frame(0.1f);
  task->OnFree();
  EXPECT_EQ(task->QueuedCount(), 0);
  EXPECT_FALSE(task->isMovable);
  EXPECT_TRUE(engine->IsActive());
  Frame(0.1f);
  EXPECT_EQ(task->QueuedCount(), 0);
}

TEST_F(GuidanceTest, ObtainingTwiceKeepsOneSampler) {
  task->MaxPositionsQueueLength = 10;
  Obtain();
  Obtain();
  for (int i = 0; i < 3; ++i) Frame(0.1f);
  EXPECT_EQ(task->QueuedCount(), 3);
}

TEST_F(GuidanceTest, DeathOrReturnToThePoolPausesTheMissile) {
  Obtain();
  RaiseDied(missile);
  EXPECT_FALSE(engine->IsActive());
  EXPECT_FALSE(task->isMovable);

  Obtain();
  RaiseDied(target);  // someone else's death
  EXPECT_TRUE(engine->IsActive());
  GameEventsSystem<GameDataKeys, engine::SceneObject*>::Instance().Raise(GameDataKeys::ObjectReturnedToPool,
                                                                         missile);
  EXPECT_FALSE(engine->IsActive());
}

}  // namespace
}  // namespace contrail::test
