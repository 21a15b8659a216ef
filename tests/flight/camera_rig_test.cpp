// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "core/event_channel.h"
#include "core/game_events_system.h"
#include "engine/camera_shaker.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "flight/camera_effects_controller.h"
#include "flight/follow_transform.h"
#include "flight/position_state.h"
#include "flight/position_state_controller.h"
#include "flight_fixture.h"
#include "support/fresh_runtime.h"

namespace contrail {
namespace {

using engine::Vec3;
using testing::ExpectVecNear;

// Checks how a camera rig trails a plane at an offset, by stepping the scene a known number of
// times and comparing positions with values worked by hand. FollowTransform holds the offset and
// moves the rig, PositionState blends that offset between the menu and the game view, and game
// mode events steer the blend. The rig tests run one step before they move the plane, so that the
// offset is taken from the starting layout. The last tests cover the camera shake, with and
// without a shaker in the scene.
class CameraRigTest : public testing::FlightTest {
 protected:
  // The member initialisers below have already created the objects and the follow component, so
  // this body just places them. With the plane at the origin, the rig's position equals its
  // offset.
  CameraRigTest() {
    plane.GetTransform().SetPosition(Vec3(0));
    rig.GetTransform().SetPosition(kMenuOffset);
    marker.GetTransform().SetPosition(kGameOffset);
    follow.targetTransform = &plane.GetTransform();
  }

  static inline const Vec3 kMenuOffset{0, 10, -10};
  static inline const Vec3 kGameOffset{0, 20, -4};

  engine::SceneObject& plane = scene().CreateObject("plane");
  engine::SceneObject& rig = scene().CreateObject("rig");
  engine::SceneObject& marker = scene().CreateObject("marker");
  // Must stay below rig, because members are initialised in declaration order and this one calls
  // into rig.
  FollowTransform& follow = rig.AddComponent<FollowTransform>();
};

TEST_F(CameraRigTest, AttachedRigSitsAtTargetPlusOffsetEveryStep) {
  follow.isAttached = true;
  Steps(1);
  for (int i = 1; i <= 5; ++i) {
    plane.GetTransform().SetPosition(Vec3(3.0f * i, 0, -2.0f * i));
    Steps(1);
    ExpectVecNear(rig.GetTransform().Position(), plane.GetTransform().Position() + kMenuOffset);
  }
}

TEST_F(CameraRigTest, SmoothedRigClosesTheStepFractionOfTheGap) {
  follow.followSpeed = 5.0f;  // 5 × 0.02 s: a tenth of the gap per step
  // The rig already sits at its goal, so this step moves nothing and leaves the starting gap as
  // the offset.
  Steps(1);
  ExpectVecNear(follow.StartPosition(), kMenuOffset);
  plane.GetTransform().SetPosition(Vec3(10, 0, 0));
  Steps(1);
  ExpectVecNear(rig.GetTransform().Position(), kMenuOffset + Vec3(1, 0, 0));
  Steps(1);
  // The remaining gap is 9, and a tenth of it adds 0.9 to the first 1.
  ExpectVecNear(rig.GetTransform().Position(), kMenuOffset + Vec3(1.9f, 0, 0));
}

TEST_F(CameraRigTest, FastEnoughFollowLandsOnTheGoal) {
  follow.followSpeed = 1.0f / step();  // exactly the whole gap per step
  Steps(1);
  plane.GetTransform().SetPosition(Vec3(-7, 0, 12));
  Steps(1);
  ExpectVecNear(rig.GetTransform().Position(), Vec3(-7, 0, 12) + kMenuOffset);
  // Speed times step is 10 here, so an unlimited fraction would carry the rig ten gaps along
  // instead of one.
  follow.followSpeed = 10.0f / step();  // more than the gap: still no overshoot
  plane.GetTransform().SetPosition(Vec3(4, 0, 4));
  Steps(1);
  ExpectVecNear(rig.GetTransform().Position(), Vec3(4, 0, 4) + kMenuOffset);
}

TEST_F(CameraRigTest, SnapJumpsToTheGoalWithTheCurrentOffset) {
  follow.followSpeed = 0.0f;  // never moves on its own
  Steps(1);
  plane.GetTransform().SetPosition(Vec3(50, 0, 50));
  Steps(3);
  ExpectVecNear(rig.GetTransform().Position(), kMenuOffset);
  // The offset is replaced after the last step, so Snap has to read it afresh and move the rig
  // without a tick: 50 + 1, 0 + 2, 50 + 3.
  follow.SetStartPosition(Vec3(1, 2, 3));
  follow.Snap();
  ExpectVecNear(rig.GetTransform().Position(), Vec3(51, 2, 53));
}

TEST_F(CameraRigTest, OffsetBlendsToTheGameViewAndTurnsAroundMidWay) {
  follow.isAttached = true;
  auto& state = rig.AddComponent<PositionState>();
  // The marker's position is the offset to blend to, not a place in the world for the rig to go.
  state.activeStateTransform = &marker.GetTransform();
  state.interpolationSpeed = 2.0f;  // 4 % of the remaining change per 0.02 s frame
  Steps(1);
  ExpectVecNear(follow.StartPosition(), kMenuOffset);

  state.Activate(true);
  Vec3 expected = kMenuOffset;
  for (int i = 0; i < 10; ++i) {
    Steps(1);
    // Same recurrence as the component: after ten frames 0.96^10, about 0.665, of the change
    // remains, which puts y near 13.35 on its way from 10 to 20.
    expected += (kGameOffset - expected) * 0.04f;
  }
  ExpectVecNear(follow.StartPosition(), expected);
  const Vec3 midway = follow.StartPosition();
  EXPECT_GT(midway.y, kMenuOffset.y);
  EXPECT_LT(midway.y, kGameOffset.y);

  // Back toward the menu from where it is, not from either end.
  state.Activate(false);
  Steps(1);
  // From y of about 13.35 one frame back gives about 13.22. A blend restarted at the game end
  // would give 19.6.
  ExpectVecNear(follow.StartPosition(), midway + (kMenuOffset - midway) * 0.04f);

  plane.GetTransform().SetPosition(Vec3(30, 0, 40));
  for (int i = 0; i < 2000; ++i) Steps(1);
  ExpectVecNear(follow.StartPosition(), kMenuOffset, 1e-3f);
  // The attached rig carries the blended offset along with the plane.
  ExpectVecNear(rig.GetTransform().Position(), Vec3(30, 0, 40) + kMenuOffset, 1e-3f);
}

using ModeEvents = GameEventsSystem<GameModeEvent, bool>;

// Adds the state and its controller to the rig, so that the tests steer the blend through raised
// events instead of calling Activate.
class CameraStateEventsTest : public CameraRigTest {
 protected:
  void SetUp() override {
    follow.isAttached = true;
    state.activeStateTransform = &marker.GetTransform();
    state.interpolationSpeed = 2.0f;
    rig.AddComponent<PositionStateController>();
    // Lets the components start, and the menu offset be taken, before a test raises its first
    // event.
    Steps(1);
  }

  PositionState& state = rig.AddComponent<PositionState>();
};

TEST_F(CameraStateEventsTest, GameStartAndEndSteerTheBlend) {
  ModeEvents::Instance().Raise(GameModeEvent::GameStarted, false);
  Steps(20);
  const Vec3 midway = follow.StartPosition();
  // Twenty frames at 4 % cover about 56 % of the way, so y is near 15.6, well clear of this bound.
  EXPECT_GT(midway.y, kMenuOffset.y + 1.0f);
  // The payload means nothing here: false ends the game as well as true.
  ModeEvents::Instance().Raise(GameModeEvent::GameEnded, true);
  Steps(1);
  EXPECT_LT(follow.StartPosition().y, midway.y);
  ModeEvents::Instance().Raise(GameModeEvent::GameStarted, true);
  Steps(1);
  // Going on from the current offset gives about 15.5. A blend restarted from the menu would stand
  // at 10.4 and fail here.
  EXPECT_GT(follow.StartPosition().y, midway.y - 1.0f);
  Steps(2000);
  ExpectVecNear(follow.StartPosition(), kGameOffset, 1e-3f);
}

TEST(CameraStateEvents, AGoneSceneLeavesNoHandlerBehind) {
  // Only the state is made fresh: the runtime going is what the test looks at.
  const test::CleanProcessState clean;
  {
    // Scoped to this block so that the runtime is destroyed before the final counts, while the
    // clean process state declared outside it is still alive.
    engine::Runtime rt{engine::Runtime::Options{1, "", false}};
    auto& rig = rt.GetScene().CreateObject("rig");
    rig.AddComponent<FollowTransform>();
    rig.AddComponent<PositionState>();
    rig.AddComponent<PositionStateController>();
    rt.GetScene().Tick(0.02f);
    // Shows that handlers were registered, so the zero after the block comes from teardown and not
    // from a missing subscription.
    EXPECT_EQ(ModeEvents::Instance().HandlerCount(GameModeEvent::GameStarted), 2u);
  }
  // The session's end took the entries too.
  EXPECT_EQ(ModeEvents::Instance().HandlerCount(GameModeEvent::GameStarted), 0u);
  EXPECT_EQ(ModeEvents::Instance().HandlerCount(GameModeEvent::GameEnded), 0u);
  // With no entries left, this raise must reach no component of the destroyed scene.
  ModeEvents::Instance().Raise(GameModeEvent::GameStarted, true);
}

using CameraShakeTest = testing::FlightTest;

TEST_F(CameraShakeTest, ShakesTheScenesShakerOnce) {
  auto& camera = scene().CreateObject("camera");
  auto& shaker = camera.AddComponent<engine::CameraShaker>();
  // The controller sits on another object and is not handed the shaker, so it has to find it in
  // the scene by itself.
  auto& effects = scene().CreateObject("controllers").AddComponent<CameraEffectsController>();
  Steps(1);
  effects.ShakeCamera();
  EXPECT_EQ(shaker.ActiveShakeCount(), 1);
  // Full strength at once (no fade-in), dying away over FadeOutTime.
  Steps(1);
  EXPECT_GT(glm::length(shaker.CurrentPositionOffset()), 0.0f);
  // 260 steps of 0.02 s are 5.2 s, enough for the shake to fade out and be dropped from the count.
  for (int i = 0; i < 260; ++i) Steps(1);
  EXPECT_EQ(shaker.ActiveShakeCount(), 0);
  EXPECT_TRUE(errors.empty());
}

TEST_F(CameraShakeTest, WithoutAShakerItSaysSo) {
  auto& effects = scene().CreateObject("controllers").AddComponent<CameraEffectsController>();
  Steps(1);
  effects.ShakeCamera();
  // The count covers both the start and the call, so the missing shaker must be reported exactly
  // once between them.
  ASSERT_EQ(errors.size(), 1u);
}

}  // namespace
}  // namespace contrail
