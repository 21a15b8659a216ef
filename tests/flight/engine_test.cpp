// SPDX-License-Identifier: MIT
#include "flight/engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/animation_curve.h"
#include "engine/rigidbody.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "flight_fixture.h"

namespace contrail {
namespace {

using engine::AnimationCurve;
using engine::Vec2;
using engine::Vec3;
using testing::ExpectVecNear;

/// A steering source that hands the same values to the engine every step.
class Throttle : public engine::Behaviour {
 public:
  // Must be set before the first physics step, because OnPhysicsStep uses it without a null check.
  Engine* target = nullptr;
  float acceleration = 1.0f;
  float steering = 0.0f;

 protected:
  void OnPhysicsStep() override { target->HandleInput(acceleration, steering); }

  ENGINE_COMPONENT(Throttle)
};

// One plane with constant full torque, driven by a Throttle. Tests change single settings and read
// back speed, position or heading.
class EngineTest : public testing::FlightTest {
 protected:
  EngineTest() {
    plane.AddComponent<engine::Rigidbody>();
    // The source runs first in each step, as the plane's input does.
    throttle.target = &engine;
    engine.drivable = &plane;
    // Minimum and maximum speed. The torque value scales the span of 10 between them, so torque 1
    // aims at 2 + 10 = 12.
    engine.speedRange = Vec2(2, 12);
    // The first value is the turn gain in degrees per second for a steering of 1.
    engine.steeringRange = Vec2(40, 0);
    engine.torqueCurve = AnimationCurve::Constant(0, 1, 1);
  }

  engine::Transform& body() { return plane.GetTransform(); }
  float Yaw() { return body().EulerAnglesWorld().y; }

  engine::SceneObject& plane = scene().CreateObject("plane");
  // Declared, and so added, before the engine: the input has to arrive ahead of the engine's own
  // update in the same step.
  Throttle& throttle = plane.AddComponent<Throttle>();
  // Shares its name with the namespace. Uses such as engine::Vec3 still compile, because lookup of
  // a name before :: ignores variables.
  Engine& engine = plane.AddComponent<Engine>();
};

TEST_F(EngineTest, SpeedEasesTowardTheTorqueTarget) {
  Steps(1);
  // Constant torque 1: the target is the maximum, and each step closes the
  // step-length fraction of the gap.
  EXPECT_NEAR(engine.Speed().z, 12 * 0.02f, 1e-5f);
  Steps(1);
  // From 0.24 the second step adds 0.02 × 11.76, giving 0.4752.
  EXPECT_NEAR(engine.Speed().z, 12 * (1 - 0.98f * 0.98f), 1e-5f);
}

TEST_F(EngineTest, FallingCurveSettlesWhereTorqueAndSpeedAgree) {
  // Torque falls from 1 at rest to 0 at the maximum: the speed settles where
  // v = min + (1 - v / max) × span, i.e. v = (min + span) / (1 + span / max).
  engine.torqueCurve = AnimationCurve::Linear(0, 1, 1, 0);
  Steps(2000);
  // About 6.55. Putting it back in gives 2 + (1 - 0.545) × 10, the same speed again.
  EXPECT_NEAR(engine.Speed().z, 12.0f / (1.0f + 10.0f / 12.0f), 1e-3f);
}

// The unclamped target is 2 + 10 × torque: 7 for 0.5, 22 for 2 and -8 for -1. Without reverse it
// is held between 0 and the maximum of 12, so the lower bound is standstill and not the minimum
// speed. With reverse it passes through unchanged.
struct ClampCase {
  const char* name;
  float torque;
  bool reverse;
  float expected;
};

class EngineClampTest : public EngineTest, public ::testing::WithParamInterface<ClampCase> {};

TEST_P(EngineClampTest, LongStepJumpsToTheTargetWithinTheAllowedRange) {
  const ClampCase c = GetParam();
  engine.torqueCurve = AnimationCurve::Constant(0, 1, c.torque);
  engine.ReverseMoveEnabled = c.reverse;
  // Raised above the longest tick used here, 1.5 s, so that the limit does not shorten it.
  rt.GetTime().maximumDeltaTime = 2.0f;
  // At 1 s the easing fraction is exactly 1. At 1.5 s it has to be clamped, or a target of 7 would
  // be overshot to 10.5.
  for (float stepLength : {1.0f, 1.5f}) {
    SCOPED_TRACE(stepLength);
    // Matches the tick below, so each tick holds one physics step.
    rt.GetTime().fixedDeltaTime = stepLength;
    const Vec3 before = body().Position();
    // Switching off zeroes the speed. Without this the second pass would begin at the target and
    // show nothing about the easing.
    engine.SetActive(false);
    engine.SetActive(true);  // from rest each time
    scene().Tick(stepLength);
    EXPECT_NEAR(engine.Speed().z, c.expected, 1e-4f);
    // The advance clamps too: exactly one speed's worth of distance forward.
    ExpectVecNear(body().Position(), before + Vec3(0, 0, c.expected));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, EngineClampTest,
                         ::testing::Values(ClampCase{"InsideTheRange", 0.5f, false, 7.0f},
                                           ClampCase{"AboveTheMaximum", 2.0f, false, 12.0f},
                                           ClampCase{"AboveTheMaximumReversible", 2.0f, true, 22.0f},
                                           ClampCase{"Backwards", -1.0f, false, 0.0f},
                                           ClampCase{"BackwardsReversible", -1.0f, true, -8.0f}),
                         [](const ::testing::TestParamInfo<ClampCase>& info) {
                           // GoogleTest builds the test names from this, so they must be unique
                           // and free of spaces and punctuation.
                           return std::string(info.param.name);
                         });

TEST_F(EngineTest, YawRateIsSteeringTimesTheTurnGain) {
  struct Case {
    float steering;
    float yawAfterOneSecond;
  };
  for (Case c : {Case{0.5f, 20.0f}, Case{-0.25f, 350.0f}, Case{0.0f, 0.0f}}) {
    SCOPED_TRACE(c.steering);
    // Back to heading zero, so that turns from earlier cases do not add up.
    body().SetRotation(engine::Quat(1, 0, 0, 0));
    throttle.steering = c.steering;
    // Fifty steps make one second: 0.5 × 40 gives 20 degrees, and -0.25 × 40 gives -10, which
    // reads as 350.
    Steps(50);
    EXPECT_NEAR(Yaw(), c.yawAfterOneSecond, 1e-2f);
    EXPECT_FLOAT_EQ(engine.Speed().x, c.steering);
  }
}

TEST_F(EngineTest, TurnIsAboutTheBodysOwnUpAxis) {
  // A body rolled on its side turns about its own up, which now lies in the ground plane.
  body().SetRotation(engine::Euler(0, 0, 90));
  const Vec3 up = body().Up();
  throttle.steering = 1.0f;
  // Half a second at 40 degrees per second turns the body by 20 degrees.
  Steps(25);
  // Turning about the world's up axis would swing this vector round, since it lies level here.
  ExpectVecNear(body().Up(), up);
  EXPECT_NEAR(glm::dot(body().Forward(), Vec3(0, 0, 1)), std::cos(20.0f * engine::kDeg2Rad), 1e-4f);
}

class BankingTest : public EngineTest {
 protected:
  BankingTest() {
    // Set before the first step, so that the engine takes it as the offset to keep while it
    // rotates the model.
    model.GetTransform().SetRotation(engine::Euler(0, 90, 0));  // the model's own yaw offset
    engine.rotatableObject = &model;
  }
  float ModelRoll() { return model.GetTransform().EulerAnglesWorld().z; }
  // Not a child of the plane: it follows the body's heading because the engine writes its
  // rotation.
  engine::SceneObject& model = scene().CreateObject("model");
};

TEST_F(BankingTest, HeldSteeringSettlesWhereTheTwoPullsBalance) {
  throttle.steering = 2.0f;
  Steps(1);
  // One step: eased toward 2 × 2 = 4 degrees by 0.06, then back toward level by 0.06.
  const float k = 0.02f * 3.0f;
  EXPECT_NEAR(engine.Bank(), 4 * k * (1 - k), 1e-5f);
  Steps(500);
  // The fixed point of b = (b + (4 - b) × k) × (1 - k), about 1.94 degrees, so held steering never
  // reaches the full 4.
  EXPECT_NEAR(engine.Bank(), 4 * (1 - k) / (2 - k), 1e-4f);
  // The model keeps the body's heading plus its own offset, level in pitch, rolled by the bank.
  const Vec3 e = model.GetTransform().EulerAnglesWorld();
  EXPECT_NEAR(e.x, 0.0f, 1e-3f);
  // The body turns 80 degrees per second and has gone round more than twice by now, so the
  // difference is wrapped before comparing.
  EXPECT_NEAR(engine::Repeat360(e.y - Yaw()), 90.0f, 1e-2f);
  EXPECT_NEAR(e.z, engine.Bank(), 1e-3f);
}

TEST_F(BankingTest, ZeroSteeringOnlyLevelsOut) {
  throttle.steering = -3.0f;
  Steps(300);
  const float held = engine.Bank();
  ASSERT_LT(held, -1.0f);
  throttle.steering = 0.0f;
  Steps(10);
  // One factor of 0.94 per step. If the pull toward the steering target still ran with a target of
  // zero, the bank would shrink by 0.94 twice in each step.
  EXPECT_NEAR(engine.Bank(), held * std::pow(1 - 0.06f, 10.0f), 1e-4f);
  EXPECT_EQ(engine.Speed().x, 0.0f);
  Steps(1000);
  EXPECT_NEAR(engine.Bank(), 0.0f, 1e-5f);
  // Shifting by 180 around the wrap makes a roll of 359.999 count as -0.001, so both sides of
  // level pass.
  EXPECT_NEAR(std::fabs(engine::Repeat360(ModelRoll() + 180) - 180), 0.0f, 1e-3f);
}

TEST_F(BankingTest, InactiveEngineNeitherMovesNorTurnsNorLevelsOut) {
  throttle.steering = 1.0f;
  Steps(100);
  engine.SetActive(false);
  // The speed is cleared by the call itself, before another step runs.
  EXPECT_EQ(engine.Speed(), Vec3(0.0f));
  const Vec3 position = body().Position();
  const engine::Quat rotation = body().Rotation();
  const engine::Quat modelRotation = model.GetTransform().Rotation();
  const float bank = engine.Bank();
  // A level model would stay level anyway, so there must be a bank to lose for the checks below to
  // mean something.
  ASSERT_GT(bank, 0.5f);

  // Input keeps arriving while the engine is off, and stronger than before, yet must have no
  // effect.
  throttle.steering = 5.0f;
  Steps(50);
  EXPECT_EQ(body().Position(), position);
  EXPECT_EQ(body().Rotation(), rotation);
  EXPECT_EQ(model.GetTransform().Rotation(), modelRotation);
  EXPECT_EQ(engine.Bank(), bank);
  EXPECT_EQ(engine.Speed(), Vec3(0.0f));

  // Back on, it climbs from rest again.
  engine.SetActive(true);
  Steps(1);
  EXPECT_NEAR(engine.Speed().z, 12 * 0.02f, 1e-5f);
}

// The template's engine points at the template's own body and model. Instantiating has to redirect
// both pointers to the copies, or the missile would move the template.
TEST_F(EngineTest, CloneDrivesItsOwnBodyAndModel) {
  auto& prefab = scene().CreateTemplate("missile");
  prefab.AddComponent<engine::Rigidbody>();
  auto& model = scene().CreateTemplate("model", &prefab);
  auto& flight = prefab.AddComponent<Engine>();
  flight.drivable = &prefab;
  flight.rotatableObject = &model;
  flight.speedRange = Vec2(1, 10);
  flight.steeringRange = Vec2(10, 0);
  flight.torqueCurve = AnimationCurve::Constant(0, 1, 1);

  auto& missile = scene().Instantiate(prefab);
  auto* clone = missile.GetComponent<Engine>();
  ASSERT_NE(clone, nullptr);
  Steps(1);
  ASSERT_TRUE(clone->IsConfigured());
  EXPECT_EQ(clone->GetDrivableTransform(), &missile.GetTransform());
  for (int i = 0; i < 20; ++i) {
    // There is no Throttle on the missile, so the input is given by hand ahead of each step.
    clone->HandleInput(1, 3);
    Steps(1);
  }
  EXPECT_GT(missile.GetTransform().Position().z, 0.0f);
  // The template and its model must stay untouched while the clone flies and banks.
  EXPECT_EQ(prefab.GetTransform().Position(), Vec3(0.0f));
  EXPECT_NEAR(missile.Children().front()->GetTransform().EulerAnglesWorld().z, clone->Bank(), 1e-3f);
  EXPECT_EQ(model.GetTransform().Rotation(), engine::Quat(1, 0, 0, 0));
}

struct StartCase {
  const char* name;
  bool withDrivable;
  Vec2 speedRange;
  const char* error;  // null: starts fine
};

class EngineStartTest : public testing::FlightTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(EngineStartTest, ChecksTheDesignerDataAtStart) {
  const StartCase c = GetParam();
  auto& plane = scene().CreateObject("plane");
  auto& engine = plane.AddComponent<Engine>();
  engine.drivable = c.withDrivable ? &plane : nullptr;
  engine.speedRange = c.speedRange;
  engine.torqueCurve = AnimationCurve::Constant(0, 1, 1);
  Steps(1);
  // Called whether or not the start succeeded, so a refused engine must tolerate input too.
  engine.HandleInput(1, 1);
  Steps(5);
  if (c.error) {
    // Six steps have run by now, so the fault is reported at the start and not again on later
    // steps.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], c.error);
    EXPECT_FALSE(engine.IsConfigured());
    // An unconfigured engine is not driven.
    EXPECT_EQ(engine.Speed(), Vec3(0.0f));
    EXPECT_EQ(plane.GetTransform().Position(), Vec3(0.0f));
  } else {
    EXPECT_TRUE(errors.empty());
    EXPECT_TRUE(engine.IsConfigured());
    EXPECT_GT(plane.GetTransform().Position().z, 0.0f);
    ASSERT_NE(engine.GetDrivableTransform(), nullptr);
    EXPECT_EQ(engine.GetDrivableTransform(), &plane.GetTransform());
  }
}

// The speed range must strictly rise: (5, 5) is refused just like (5, 1).
INSTANTIATE_TEST_SUITE_P(
    Cases, EngineStartTest,
    ::testing::Values(StartCase{"NoDrivable", false, Vec2(1, 5), "Drivable is null!"},
                      // The missing body is reported before the range is looked at.
                      StartCase{"NoDrivableAndBadRange", false, Vec2(5, 1), "Drivable is null!"},
                      StartCase{"EqualRange", true, Vec2(5, 5), "Invalid speed range!"},
                      StartCase{"ReversedRange", true, Vec2(5, 1), "Invalid speed range!"},
                      // Without a rigid body the body still flies.
                      StartCase{"Valid", true, Vec2(1, 5), nullptr}),
    [](const ::testing::TestParamInfo<StartCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace contrail
