// SPDX-License-Identifier: MIT
#include "flight/input_controller.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/animation_curve.h"
#include "engine/joystick.h"
#include "engine/rigidbody.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "flight/engine.h"
#include "flight/movement.h"
#include "flight_fixture.h"
#include "support/fresh_runtime.h"

namespace contrail {
namespace {

using engine::Vec2;
using engine::Vec3;

/// Stands in for the plane's engine: remembers what it was handed.
class RecordingMovement : public engine::Behaviour, public Movement {
 public:
  engine::Transform* GetDrivableTransform() override { return &GetTransform(); }
  void HandleInput(float a, float s) override {
    acceleration = a;
    steering = s;
    calls += 1;
  }
  void SetActive(bool) override {}

  float acceleration = 0.0f;
  float steering = 0.0f;
  int calls = 0;

  ENGINE_COMPONENT(RecordingMovement)
};

class InputControllerTest : public testing::FlightTest {
 protected:
  InputControllerTest() {
    input.joystick = &stick;
    Steps(1);
  }

  /// One physics step; returns the steering handed to the engine.
  float Step() {
    Steps(1);
    EXPECT_EQ(movement.acceleration, 1.0f);
    return movement.steering;
  }

  engine::SceneObject& plane = scene().CreateObject("plane");
  RecordingMovement& movement = plane.AddComponent<RecordingMovement>();
  InputController& input = plane.AddComponent<InputController>();
  engine::SceneObject& stickObject = scene().CreateObject("joystick");
  engine::Joystick& stick = stickObject.AddComponent<engine::Joystick>();
};

// Full area rate: step 0.02 × ConstTimeTurnMult 3 × TurnResponsiveness 2.
constexpr float kFull = 0.12f;

struct AreaCase {
  const char* name;
  std::string presses;  // l/r: press left/right; L/R: release left/right
  float expected;
};

class AreaSteeringTest : public InputControllerTest, public ::testing::WithParamInterface<AreaCase> {};

TEST_P(AreaSteeringTest, LastHeldPressSteers) {
  input.SetIsControlledWithJoystick(false);
  for (char c : GetParam().presses) {
    switch (c) {
      case 'l':
        input.TurnLeftStarted();
        break;
      case 'r':
        input.TurnRightStarted();
        break;
      case 'L':
        input.TurnLeftEnded();
        break;
      case 'R':
        input.TurnRightEnded();
        break;
    }
  }
  EXPECT_NEAR(Step(), GetParam().expected, 1e-6f);
  // Nothing but releases changes the held sides: it keeps turning.
  EXPECT_NEAR(Step(), GetParam().expected, 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(Cases, AreaSteeringTest,
                         ::testing::Values(AreaCase{"Nothing", "", 0.0f}, AreaCase{"Left", "l", -kFull},
                                           AreaCase{"Right", "r", kFull},
                                           AreaCase{"LeftThenRight", "lr", kFull},
                                           // The side still held takes over without a new press.
                                           AreaCase{"LeftThenRightReleased", "lrR", -kFull},
                                           AreaCase{"RightThenLeftReleased", "rlL", kFull},
                                           // One release lifts both fingers on the left area.
                                           AreaCase{"TwoLeftFingersOneLifted", "llL", 0.0f},
                                           AreaCase{"TwoLeftFingersUnderRight", "lrlLR", 0.0f},
                                           // Releasing a side that is not held changes nothing.
                                           AreaCase{"ReleaseOfUnheldSide", "rL", kFull},
                                           AreaCase{"PressedAgainAfterTheOther", "lrl", -kFull},
                                           AreaCase{"ReleasedThenPressedAgain", "lLr", kFull}),
                         [](const ::testing::TestParamInfo<AreaCase>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(InputControllerTest, AreaSteeringScalesWithTheTuning) {
  input.SetIsControlledWithJoystick(false);
  input.TurnResponsiveness = 0.5f;
  input.ConstTimeTurnMult = 4.0f;
  input.TurnLeftStarted();
  EXPECT_NEAR(Step(), -0.02f * 4.0f * 0.5f, 1e-6f);
}

TEST_F(InputControllerTest, ModeSwitchTakesEffectAtTheNextStep) {
  ASSERT_TRUE(input.IsControlledWithJoystick());  // the code default
  input.TurnLeftStarted();
  stick.SetExternalDirection(Vec2(0, -1));  // straight behind: full right
  EXPECT_NEAR(Step(), kFull, 1e-6f);
  input.SetIsControlledWithJoystick(false);
  EXPECT_NEAR(Step(), -kFull, 1e-6f);
  input.SetIsControlledWithJoystick(true);
  EXPECT_NEAR(Step(), kFull, 1e-6f);
}

struct StickCase {
  const char* name;
  float headingYaw;
  Vec2 stick;
  float expected;
};

class JoystickSteeringTest : public InputControllerTest, public ::testing::WithParamInterface<StickCase> {};

TEST_P(JoystickSteeringTest, TurnsTowardTheStickFasterTheFurtherItIs) {
  const StickCase c = GetParam();
  plane.GetTransform().SetRotation(engine::Euler(0, c.headingYaw, 0));
  stick.SetExternalDirection(c.stick);
  EXPECT_NEAR(Step(), c.expected, 1e-5f);
  // Screen right is world +x, screen up world +z.
  EXPECT_EQ(input.Direction(), Vec3(stick.Direction().x, 0, stick.Direction().y));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JoystickSteeringTest,
    ::testing::Values(StickCase{"Centred", 0, Vec2(0, 0), 0.0f},
                      StickCase{"AlongTheHeading", 0, Vec2(0, 1), 0.0f},
                      StickCase{"AlongARotatedHeading", 90, Vec2(1, 0), 0.0f},
                      // Straight behind has no side: right at the full area rate.
                      StickCase{"ExactlyBehind", 0, Vec2(0, -1), kFull},
                      StickCase{"ExactlyBehindARotatedHeading", 90, Vec2(-1, 0), kFull},
                      StickCase{"RightAngleRight", 0, Vec2(1, 0), kFull / 2},
                      StickCase{"RightAngleLeft", 0, Vec2(-1, 0), -kFull / 2},
                      StickCase{"HalfRight", 0, Vec2(std::sqrt(0.5f), std::sqrt(0.5f)), kFull / 4},
                      // Heading +x: world +z lies to the left, -z to the right.
                      StickCase{"LeftOfARotatedHeading", 90, Vec2(0, 1), -kFull / 2},
                      StickCase{"RightOfARotatedHeading", 90, Vec2(0, -1), kFull / 2},
                      // Only the direction counts, not how far the stick is pushed.
                      StickCase{"ShortStickBehind", 0, Vec2(0, -0.2f), kFull},
                      StickCase{"BehindAndSlightlyLeft", 0, Vec2(-0.01f, -1), -kFull*(1 - 0.01f / 3.14159f)}),
    [](const ::testing::TestParamInfo<StickCase>& info) { return std::string(info.param.name); });

TEST_F(InputControllerTest, MissingJoystickSteersStraightAndSaysSoOnce) {
  input.joystick = nullptr;
  EXPECT_EQ(Step(), 0.0f);
  EXPECT_EQ(Step(), 0.0f);
  EXPECT_EQ(errors.size(), 1u);
  EXPECT_GE(movement.calls, 2);
}

// A plane whose right area is held flies a circle of radius speed ÷ yaw rate.
TEST(HeldRightArea, TracesTheCircleTheLawPredicts) {
  test::FreshRuntime rt{1};
  auto& plane = rt.GetScene().CreateObject("plane");
  plane.AddComponent<engine::Rigidbody>();
  auto& engine = plane.AddComponent<Engine>();
  engine.drivable = &plane;
  engine.speedRange = Vec2(4, 12);
  engine.steeringRange = Vec2(300, 0);
  engine.torqueCurve = engine::AnimationCurve::Constant(0, 1, 1);
  auto& input = plane.AddComponent<InputController>();
  input.SetIsControlledWithJoystick(false);

  const float dt = rt.GetTime().fixedDeltaTime;
  auto fly = [&](float seconds, std::vector<Vec3>* track) {
    const int steps = static_cast<int>(std::lround(seconds / dt));
    for (int i = 0; i < steps; ++i) {
      rt.GetScene().Tick(dt);
      if (track) track->push_back(plane.GetTransform().Position());
    }
  };
  // Straight first, up to cruising speed.
  fly(15, nullptr);
  const float speed = engine.Speed().z;
  ASSERT_NEAR(speed, 12.0f, 1e-3f);

  input.TurnRightStarted();
  std::vector<Vec3> track;
  fly(10, &track);

  const float steering = dt * input.ConstTimeTurnMult * input.TurnResponsiveness;
  const float yawRate = steering * engine.steeringRange.x * engine::kDeg2Rad;  // radians per second
  const float radius = speed / yawRate;
  // 36 degrees a second for 10 s: one whole turn, so the centre is the track's mean.
  Vec3 centre(0.0f);
  for (const Vec3& p : track) centre += p;
  centre /= static_cast<float>(track.size());
  for (const Vec3& p : track) {
    EXPECT_NEAR(p.y, 0.0f, 1e-4f);
    EXPECT_NEAR(glm::length(p - centre), radius, 0.02f * radius);
  }
  // A right turn from heading +z: the centre lies toward +x of where the turn began.
  EXPECT_GT(centre.x, track.front().x + 0.9f * radius);
}

}  // namespace
}  // namespace contrail
