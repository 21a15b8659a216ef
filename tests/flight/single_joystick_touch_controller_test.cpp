// SPDX-License-Identifier: MIT
#include "flight/single_joystick_touch_controller.h"

#include <gtest/gtest.h>

#include "engine/image.h"
#include "engine/input.h"
#include "engine/joystick.h"
#include "engine/rect_transform.h"
#include "engine/scene_object.h"
#include "flight_fixture.h"

namespace contrail {
namespace {

using engine::TouchPhase;
using engine::Vec2;

// Drives the single-joystick controller with queued headless touches and checks where the joystick
// lands, when it is visible and which finger it follows. The fixture puts the image and joystick
// on a base object, the handle on its child and the controller on a separate holder. Most tests
// take one step first, so that the controller finds its widget, then queue a touch and step again
// to have it handled. Settings that the start depends on, such as the background image or the
// parent of the handle, are changed before that first step.
class JoystickTouchTest : public testing::FlightTest {
 protected:
  JoystickTouchTest() {
    rt.GetInput().SetScreenSize(540, 960);
    auto& rect = base.AddComponent<engine::RectTransform>();
    // Reference point at the bottom-right corner, 200 × 100 pixels.
    rect.anchorMin = rect.anchorMax = Vec2(0, 0);
    // To centre the 200 by 100 rectangle on (270, 480), the controller has to put this corner at
    // (370, 430), so the pivot offset cannot be ignored.
    rect.pivot = Vec2(1, 0);
    rect.sizeDelta = Vec2(200, 100);
    handle.AddComponent<engine::RectTransform>().sizeDelta = Vec2(60, 60);
    controller.singleJoystickBackgroundImage = &baseImage;
  }

  engine::Rect BaseRect() { return base.GetComponent<engine::RectTransform>()->ScreenRect(); }
  // Shown and Hidden each need both images to agree. With just one image on, both return false, so
  // a half-hidden widget fails either check.
  bool Shown() { return baseImage.Enabled() && handleImage.Enabled(); }
  bool Hidden() { return !baseImage.Enabled() && !handleImage.Enabled(); }
  // The default position is the centre of the 540 by 960 screen, where the widget fits without
  // being pushed inwards.
  void Touch(int finger, TouchPhase phase, Vec2 at = Vec2(270, 480)) {
    rt.GetInput().Headless()->QueueTouch(engine::Touch{finger, phase, at});
  }

  // Members are initialised in this order and before the constructor body: the base must exist
  // before its components and before the handle that takes it as parent.
  engine::SceneObject& base = scene().CreateObject("base");
  engine::Image& baseImage = base.AddComponent<engine::Image>();
  engine::Joystick& stick = base.AddComponent<engine::Joystick>();
  engine::SceneObject& handle = scene().CreateObject("handle", &base);
  engine::Image& handleImage = handle.AddComponent<engine::Image>();
  engine::SceneObject& holder = scene().CreateObject("controls");
  SingleJoystickTouchController& controller = holder.AddComponent<SingleJoystickTouchController>();
};

TEST_F(JoystickTouchTest, StartFindsTheWidgetAndHidesIt) {
  Steps(1);
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(controller.SingleJoystick(), &stick);
  EXPECT_EQ(controller.HandleImage(), &handleImage);
  EXPECT_TRUE(Hidden());
}

TEST_F(JoystickTouchTest, AlwaysVisibleShowsItFromTheStart) {
  controller.singleJoyStickAlwaysVisible = true;
  Steps(1);
  EXPECT_TRUE(Shown());
}

struct PlaceCase {
  const char* name;
  Vec2 touch;
  engine::Rect expected;
};

class JoystickPlacementTest : public JoystickTouchTest, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(JoystickPlacementTest, CentresUnderTheFingerAndStaysOnScreen) {
  const PlaceCase c = GetParam();
  Steps(1);
  // Finger 3 differs from the 0 that FingerId gives when no touch was taken, so a match proves
  // that this touch was accepted.
  Touch(3, TouchPhase::Began, c.touch);
  Steps(1);
  const engine::Rect r = BaseRect();
  EXPECT_NEAR(r.x, c.expected.x, 1e-3f);
  EXPECT_NEAR(r.y, c.expected.y, 1e-3f);
  EXPECT_NEAR(r.width, 200, 1e-3f);
  EXPECT_NEAR(r.height, 100, 1e-3f);
  EXPECT_TRUE(Shown());
  EXPECT_EQ(controller.FingerId(), 3);
}

// The unlimited corner is the touch minus (100, 50), then held within 0 to 340 across and 0 to 860
// up. For (539, 959) that is (439, 909), limited to (340, 860); for (2, 3) it is (-98, -47),
// raised to (0, 0).
INSTANTIATE_TEST_SUITE_P(Cases, JoystickPlacementTest,
                         ::testing::Values(PlaceCase{"Middle", Vec2(270, 480), {170, 430, 200, 100}},
                                           PlaceCase{"BottomLeftCorner", Vec2(2, 3), {0, 0, 200, 100}},
                                           PlaceCase{"TopRightCorner", Vec2(539, 959), {340, 860, 200, 100}},
                                           PlaceCase{"TopLeftCorner", Vec2(0, 960), {0, 860, 200, 100}},
                                           PlaceCase{"BottomRightCorner", Vec2(540, 0), {340, 0, 200, 100}}),
                         [](const ::testing::TestParamInfo<PlaceCase>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(JoystickTouchTest, PlacementHonoursAnotherReferencePoint) {
  // A centred pivot must give the same kind of result as the corner one: (2, 959) leads to (-98,
  // 909), which is limited to (0, 860).
  base.GetComponent<engine::RectTransform>()->pivot = Vec2(0.5f, 0.5f);
  Steps(1);
  Touch(1, TouchPhase::Began, Vec2(2, 959));
  Steps(1);
  const engine::Rect r = BaseRect();
  EXPECT_NEAR(r.x, 0, 1e-3f);
  EXPECT_NEAR(r.y, 860, 1e-3f);
}

TEST_F(JoystickTouchTest, SecondFingerTakesOverAndOnlyItsLiftHides) {
  Steps(1);
  Touch(1, TouchPhase::Began, Vec2(100, 100));
  Steps(1);
  ASSERT_TRUE(Shown());
  // At (400, 700) the rectangle spans 300 to 500 and 650 to 750, clear of the edges, so its centre
  // must match the finger exactly.
  Touch(2, TouchPhase::Began, Vec2(400, 700));
  Steps(1);
  EXPECT_EQ(controller.FingerId(), 2);
  EXPECT_NEAR(BaseRect().Center().x, 400, 1e-3f);
  EXPECT_NEAR(BaseRect().Center().y, 700, 1e-3f);

  // Finger 1 is no longer the one followed, so its lift must change nothing, even after a second
  // step.
  Touch(1, TouchPhase::Ended);
  Steps(2);
  EXPECT_TRUE(Shown());
  Touch(2, TouchPhase::Ended);
  Steps(1);
  EXPECT_TRUE(Hidden());
}

TEST_F(JoystickTouchTest, CancelledTouchLeavesItShown) {
  Steps(1);
  Touch(1, TouchPhase::Began);
  Steps(1);
  Touch(1, TouchPhase::Canceled);
  Steps(2);
  EXPECT_TRUE(Shown());
}

TEST_F(JoystickTouchTest, DisabledHidesEveryStepWhateverTheTouches) {
  controller.singleJoyStickAlwaysVisible = true;
  Steps(1);
  ASSERT_TRUE(Shown());
  controller.EnableInput(false);
  EXPECT_TRUE(Shown());  // hidden by the next step, not at once
  Touch(1, TouchPhase::Began);
  Steps(1);
  EXPECT_TRUE(Hidden());
  // Something else showing it is undone on the next step.
  baseImage.SetEnabled(true);
  Steps(1);
  EXPECT_TRUE(Hidden());
  EXPECT_EQ(controller.FingerId(), 0);  // the touch was not taken

  controller.EnableInput(true);
  EXPECT_TRUE(Shown());  // always visible comes back at once
}

TEST_F(JoystickTouchTest, EnablingShowsOnlyWhatIsAlwaysVisible) {
  Steps(1);
  Touch(1, TouchPhase::Began);
  Steps(1);
  ASSERT_TRUE(Shown());
  // The finger is still down, yet enabling resets visibility from the always-visible flag, which
  // is off here, and does so without waiting for a step.
  controller.EnableInput(true);
  EXPECT_TRUE(Hidden());
}

TEST_F(JoystickTouchTest, TouchInAFrameWithoutAPhysicsStepStillPlacesIt) {
  Steps(1);
  Touch(5, TouchPhase::Began, Vec2(270, 480));
  scene().Tick(step() / 4);  // too short for a physics step
  EXPECT_TRUE(Shown());
  EXPECT_EQ(controller.FingerId(), 5);
}

TEST_F(JoystickTouchTest, SimulatedTouchTakesTheFingerWhateverItsPhase) {
  Steps(1);
  // No step follows this call: the finger, the visibility and the placement (270 - 100 = 170) must
  // all be in effect when it returns.
  controller.SimulateTouch(engine::Touch{9, TouchPhase::Moved, Vec2(270, 480)});
  EXPECT_EQ(controller.FingerId(), 9);
  EXPECT_TRUE(Shown());
  EXPECT_NEAR(BaseRect().x, 170, 1e-3f);
}

TEST_F(JoystickTouchTest, ReportsAMissingWidget) {
  auto& plain = scene().CreateObject("plain");
  // This object has an image but no joystick, and it is assigned before the first step because
  // that is when the lookup runs and reports.
  controller.singleJoystickBackgroundImage = &plain.AddComponent<engine::Image>();
  Steps(1);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "There is no joystick attached to this script.");
}

TEST_F(JoystickTouchTest, ReportsAMissingHandle) {
  handle.SetParent(nullptr);  // the base has no child any more
  Steps(1);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "There is no joystick handle (knob) attached to this script.");
  EXPECT_EQ(controller.HandleImage(), nullptr);
}

}  // namespace
}  // namespace contrail
