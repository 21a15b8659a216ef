// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/button.h"
#include "engine/canvas.h"
#include "engine/gui.h"
#include "engine/image.h"
#include "engine/input.h"
#include "engine/joystick.h"
#include "engine/press_area.h"
#include "engine/rect_transform.h"
#include "engine/runtime.h"
#include "engine/scene.h"
#include "engine/scroll_snap.h"
#include "engine/text.h"
#include "engine/ui_event_system.h"

using engine::Button;
using engine::Rect;
using engine::SceneObject;
using engine::TouchPhase;
using engine::Vec2;

namespace {

struct Counter {
  int n = 0;
  void Hit() { ++n; }
  // The delegate keeps the address of this counter, so the counter must stay in place for as long
  // as a widget may call it.
  engine::Delegate<> Handler() { return engine::Delegate<>::From<&Counter::Hit>(this); }
};

/// A 540 x 960 screen under a canvas made for 1080 x 1920: one canvas unit is
/// half a pixel.
struct UiTest : ::testing::Test {
  // The members below are references reached through the runtime and initialised in the order they
  // are declared, so the runtime has to come first.
  engine::Runtime rt;
  engine::Scene& scene = rt.GetScene();
  engine::HeadlessInputSource& source = *rt.GetInput().Headless();
  SceneObject& canvasObject = scene.CreateObject("Canvas");
  engine::Canvas& canvas = canvasObject.AddComponent<engine::Canvas>();
  engine::UiEventSystem& events = scene.CreateObject("EventSystem").AddComponent<engine::UiEventSystem>();

  /// A widget with an image, centred at `center` with `size`, in canvas units
  /// from the canvas's bottom-left corner.
  SceneObject& Widget(const char* name, Vec2 center, Vec2 size, SceneObject* parent = nullptr) {
    SceneObject& o = scene.CreateObject(name, parent ? parent : &canvasObject);
    // Inside this method rt is the rect transform and hides the fixture's runtime of the same
    // name.
    auto& rt = o.AddComponent<engine::RectTransform>();
    if (parent) {
      // With a parent given, center counts from the parent's middle: {0, 0} puts the widget right
      // on it.
      rt.Place(Vec2(0.5f), center, size);
    } else {
      rt.Place(Vec2(0.0f), center, size);
      // Set after Place so that center names the widget's middle; with a corner as pivot, a 200
      // wide widget would sit 100 units off.
      rt.pivot = Vec2(0.5f);
    }
    o.AddComponent<engine::Image>();
    return o;
  }

  // Touches queued since the last frame are handled in this tick, so tests queue first, run a
  // frame and then check.
  void Frame() { scene.Tick(1.0f / 60); }
  void Touch(int finger, TouchPhase phase, Vec2 pixels) { source.QueueTouch({finger, phase, pixels}); }
  // The press and the lift go into separate frames, so the widget has been through a whole frame
  // as pressed before the finger leaves.
  void Tap(Vec2 pixels, Vec2 liftAt) {
    Touch(0, TouchPhase::Began, pixels);
    Frame();
    Touch(0, TouchPhase::Ended, liftAt);
    Frame();
  }
};

void ExpectRect(const Rect& r, float x, float y, float w, float h) {
  EXPECT_NEAR(r.x, x, 1e-3f);
  EXPECT_NEAR(r.y, y, 1e-3f);
  EXPECT_NEAR(r.width, w, 1e-3f);
  EXPECT_NEAR(r.height, h, 1e-3f);
}

}  // namespace

TEST_F(UiTest, CanvasScaleKeepsProportions) {
  // Width and height agree here, 540 / 1080 = 960 / 1920 = 0.5, so the matching weight has no
  // influence.
  EXPECT_FLOAT_EQ(canvas.ScaleFactor(), 0.5f);
  // A square screen: matching the width keeps 1, the height 0.5625, halfway
  // the geometric mean of the two.
  EXPECT_FLOAT_EQ(canvas.ScaleFactorFor({1080, 1080}), 1.0f);
  canvas.matchWidthOrHeight = 1.0f;
  EXPECT_FLOAT_EQ(canvas.ScaleFactorFor({1080, 1080}), 0.5625f);
  canvas.matchWidthOrHeight = 0.5f;
  // The square root of 1 × 0.5625 is 0.75; a plain average would give 0.78125 and fail.
  EXPECT_FLOAT_EQ(canvas.ScaleFactorFor({1080, 1080}), 0.75f);
}

TEST_F(UiTest, RectFromAnchorsPivotAndScale) {
  struct Case {
    const char* what;
    Vec2 anchorMin, anchorMax, pivot, position, size;
    Rect expected;  // pixels on the 540 x 960 screen
  };
  // Size adds to the span between the anchors. With a margin of 20 units a side the width is 1080
  // - 40 = 1040 units, or 520 pixels. The top-left case puts its top edge at (1920 - 60) × 0.5 =
  // 930 pixels, and 50 pixels of height below that give y = 880.
  const Case cases[] = {
      {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}, {220, 455, 100, 50}},
      {"bottom-right pivot at the corner", {1, 0}, {1, 0}, {1, 0}, {0, 0}, {200, 100}, {440, 0, 100, 50}},
      {"offset from the top-left", {0, 1}, {0, 1}, {0, 1}, {40, -60}, {200, 100}, {20, 880, 100, 50}},
      {"stretched with a margin", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -80}, {10, 20, 520, 920}},
      {"stretched along the bottom", {0, 0}, {1, 0}, {0.5f, 0}, {0, 100}, {0, 150}, {0, 50, 540, 75}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SceneObject& o = scene.CreateObject(c.what, &canvasObject);
    auto& r = o.AddComponent<engine::RectTransform>();
    r.anchorMin = c.anchorMin;
    r.anchorMax = c.anchorMax;
    r.pivot = c.pivot;
    r.anchoredPosition = c.position;
    r.sizeDelta = c.size;
    ExpectRect(r.ScreenRect(), c.expected.x, c.expected.y, c.expected.width, c.expected.height);
  }
}

TEST_F(UiTest, ChildRectFollowsItsParentAndScreenPositionRoundTrips) {
  SceneObject& panel = Widget("Panel", {540, 960}, {400, 400});  // pixels 170..370 x 380..580
  SceneObject& child = scene.CreateObject("Child", &panel);
  auto& r = child.AddComponent<engine::RectTransform>();
  r.anchorMin = r.anchorMax = r.pivot = Vec2(0.0f);
  r.anchoredPosition = {20, 40};
  r.sizeDelta = {100, 100};
  // From the panel's corner at (170, 380): 170 + 20 × 0.5 = 180 and 380 + 40 × 0.5 = 400, with 100
  // units of size making 50 pixels.
  ExpectRect(r.ScreenRect(), 180, 400, 50, 50);

  r.SetScreenPosition({300, 500});
  EXPECT_NEAR(r.ScreenPosition().x, 300, 1e-3f);
  EXPECT_NEAR(r.ScreenPosition().y, 500, 1e-3f);
  EXPECT_NEAR(r.anchoredPosition.x, 260, 1e-3f);  // (300 - 170) / 0.5

  // No frame runs before the next check, so the rectangles must follow a new screen size as soon
  // as they are asked for.
  rt.GetInput().SetScreenSize(1080, 1920);  // scale 1 now
  ExpectRect(panel.GetComponent<engine::RectTransform>()->ScreenRect(), 340, 760, 400, 400);
}

TEST_F(UiTest, HitTestFindsTheTopmostVisibleTarget) {
  SceneObject& back = Widget("Back", {540, 960}, {600, 600});
  SceneObject& front = Widget("Front", {540, 960}, {200, 200});  // later sibling: on top
  SceneObject& group = Widget("Group", {200, 200}, {300, 300});
  SceneObject& inner = Widget("Inner", {0, 0}, {100, 100}, &group);  // child: over its parent
  // These points are in pixels. Group covers 25 to 175 on both axes and Inner 75 to 125, so (30,
  // 30) meets the group alone and (100, 100) meets both.
  const Vec2 middle{270, 480}, groupCorner{30, 30}, groupMiddle{100, 100};

  EXPECT_EQ(events.HitTest(middle), &front);
  // Back spans 120 to 420 pixels across and Front 220 to 320, so x = 150 is left of Front but
  // still on Back.
  EXPECT_EQ(events.HitTest({270 - 120, 480}), &back);
  EXPECT_EQ(events.HitTest(groupMiddle), &inner);
  EXPECT_EQ(events.HitTest(groupCorner), &group);
  EXPECT_EQ(events.HitTest({530, 20}), nullptr);

  front.GetComponent<engine::Image>()->raycastTarget = false;  // lets touches through
  EXPECT_EQ(events.HitTest(middle), &back);
  // Front still ignores touches from the step above, so with Back's picture off nothing is left at
  // this point.
  back.GetComponent<engine::Image>()->SetEnabled(false);  // hidden picture
  EXPECT_EQ(events.HitTest(middle), nullptr);

  group.SetActive(false);  // an inactive parent hides its children
  // Inner itself was not switched off; visibility has to take its ancestors into account.
  EXPECT_FALSE(engine::IsVisible(inner));
  EXPECT_EQ(events.HitTest(groupMiddle), nullptr);
  group.SetActive(true);
  EXPECT_TRUE(engine::IsVisible(inner));

  // A canvas sorted higher is on top of one made earlier.
  SceneObject& overlay = scene.CreateObject("Overlay");
  overlay.AddComponent<engine::Canvas>().sortingOrder = 1;
  SceneObject& cover = Widget("Cover", {200, 200}, {50, 50}, nullptr);
  // Widget anchors a parentless widget to the canvas corner, while passing the overlay as parent
  // would have centred it. Moving it afterwards keeps the corner anchor, so it lands over Group
  // and Inner at pixel (100, 100).
  cover.SetParent(&overlay);
  EXPECT_EQ(events.HitTest(groupMiddle), &cover);
}

TEST_F(UiTest, TapClicksOnlyWhenItEndsOnTheSameButton) {
  SceneObject& playObj = Widget("PlayButton", {540, 960}, {200, 200});
  Widget("Other", {200, 200}, {200, 200});
  // A label on the button lets touches through to it.
  SceneObject& label = scene.CreateObject("Label", &playObj);
  label.AddComponent<engine::RectTransform>().Stretch();
  label.AddComponent<engine::Text>().text = "Play";
  auto& button = playObj.AddComponent<Button>();
  Counter clicks;
  button.onClick.Add(clicks.Handler());

  Touch(0, TouchPhase::Began, {270, 480});
  Frame();
  // The press shows at once, but the click waits for the finger to lift.
  EXPECT_TRUE(button.IsPressed());
  EXPECT_EQ(clicks.n, 0);
  // The lift is 5 pixels across and 10 down from the press, still inside the button's 220 to 320
  // by 430 to 530, so it counts as a click.
  Touch(0, TouchPhase::Ended, {275, 470});
  Frame();
  EXPECT_FALSE(button.IsPressed());
  EXPECT_EQ(clicks.n, 1);

  Tap({270, 480}, {100, 100});  // lifted over another widget
  Tap({270, 480}, {500, 900});  // lifted over nothing
  EXPECT_EQ(clicks.n, 1);
  EXPECT_FALSE(button.IsPressed());

  Touch(0, TouchPhase::Began, {270, 480});
  Frame();
  // A cancelled touch is not a lift: it gives no click even though it ends right over the button.
  Touch(0, TouchPhase::Canceled, {270, 480});
  Frame();
  EXPECT_EQ(clicks.n, 1);

  Tap({100, 100}, {270, 480});  // began elsewhere
  EXPECT_EQ(clicks.n, 1);

  button.interactable = false;
  // The position is a valid tap, so the interactable flag alone keeps the count at 1.
  Tap({270, 480}, {270, 480});
  EXPECT_EQ(clicks.n, 1);
}

TEST_F(UiTest, ScriptClickJudgesVisibility) {
  SceneObject& popup = scene.CreateObject("Popup", &canvasObject);
  SceneObject& closeObj = Widget("CloseButton", {100, 100}, {50, 50}, &popup);
  auto& close = closeObj.AddComponent<Button>();
  Counter clicks;
  close.onClick.Add(clicks.Handler());

  EXPECT_EQ(engine::FindButton(scene, "CloseButton"), &close);
  EXPECT_EQ(engine::ClickButton(scene, "CloseButton"), engine::ClickResult::Clicked);
  EXPECT_EQ(clicks.n, 1);
  popup.SetActive(false);
  // The lookup by name also finds a button under an inactive parent; that is why the answer is
  // NotVisible and not NoSuchButton.
  EXPECT_EQ(engine::ClickButton(scene, "CloseButton"), engine::ClickResult::NotVisible);
  EXPECT_EQ(engine::ClickButton(scene, "NoSuchButton"), engine::ClickResult::NoSuchButton);
  EXPECT_EQ(engine::ClickButton(scene, "Popup"), engine::ClickResult::NoSuchButton);  // no button on it
  popup.SetActive(true);
  // The popup is open again, so the refusal that follows can come from this flag alone.
  close.interactable = false;
  EXPECT_EQ(engine::ClickButton(scene, "CloseButton"), engine::ClickResult::NotInteractable);
  // None of the refused calls reached the handler; the count is still that of the one accepted
  // click.
  EXPECT_EQ(clicks.n, 1);
}

// Front ends play a click and shake refused widgets from these; they wait for
// the front end to read them, and never fill up however long nobody does.
TEST_F(UiTest, AClickLeavesAPressCueUntilTheFrontEndHasReadIt) {
  SceneObject& okObj = Widget("OkButton", {100, 100}, {50, 50});
  auto& ok = okObj.AddComponent<Button>();
  Frame();
  auto& cues = rt.GetInterfaceCues();
  Tap({50, 50}, {50, 50});
  // Both frames of the tap have run, yet there is one cue: it comes from the click and not from
  // the press and the lift separately.
  ASSERT_EQ(cues.Events().size(), 1u);
  EXPECT_EQ(cues.Events()[0].cue, engine::InterfaceCue::Press);
  EXPECT_EQ(cues.Events()[0].object, &okObj);
  EXPECT_EQ(engine::ClickButton(scene, "OkButton"), engine::ClickResult::Clicked);  // between two frames
  Frame();
  // The cue of the tap and that of the scripted click are both still there, since a frame does not
  // empty the list; the reader does so with Clear.
  EXPECT_EQ(cues.Events().size(), 2u);
  cues.Clear();
  ok.interactable = false;
  EXPECT_FALSE(ok.Click());
  EXPECT_TRUE(cues.Events().empty());  // a button that ignores taps makes no sound
  // Twice the capacity is pushed without a Clear, so the list has to stop growing at its limit.
  for (size_t i = 0; i < 2 * engine::InterfaceCues::kCapacity; ++i)
    cues.Push(engine::InterfaceCue::Refuse, &okObj);
  EXPECT_EQ(cues.Events().size(), engine::InterfaceCues::kCapacity);
}

TEST_F(UiTest, PressAreasFollowEachFinger) {
  SceneObject& leftObj = scene.CreateObject("Left", &canvasObject);
  auto& leftRect = leftObj.AddComponent<engine::RectTransform>();
  leftRect.anchorMin = {0, 0};
  leftRect.anchorMax = {0.5f, 1};
  // With no extra size the area is exactly its anchor span, the left half of the screen: x from 0
  // to 270 pixels.
  leftRect.sizeDelta = Vec2(0.0f);
  auto& left = leftObj.AddComponent<engine::PressArea>();  // no picture: takes touches itself
  Counter presses, releases;
  left.onPress.Add(presses.Handler());
  left.onRelease.Add(releases.Handler());

  Touch(1, TouchPhase::Began, {100, 300});
  Touch(2, TouchPhase::Began, {200, 600});
  Touch(3, TouchPhase::Began, {400, 600});  // the right half: not on the area
  Frame();
  EXPECT_EQ(presses.n, 2);
  // The area counts holds, so two fingers down at once are two presses, and it stays pressed until
  // both are gone.
  EXPECT_EQ(left.PressCount(), 2);

  Touch(2, TouchPhase::Moved, {400, 600});  // sliding off does not release
  Frame();
  EXPECT_EQ(releases.n, 0);
  Touch(2, TouchPhase::Ended, {400, 600});  // the end releases, wherever it is
  Touch(3, TouchPhase::Ended, {100, 300});  // a finger that began elsewhere does not
  Frame();
  EXPECT_EQ(releases.n, 1);
  EXPECT_TRUE(left.IsPressed());
  // A cancelled finger lets go just as a lifted one does; otherwise the area would stay held for
  // good.
  Touch(1, TouchPhase::Canceled, {100, 300});
  Frame();
  EXPECT_EQ(releases.n, 2);
  EXPECT_FALSE(left.IsPressed());
}

TEST_F(UiTest, PressAreaHiddenWhileHeldLetsGo) {
  SceneObject& group = scene.CreateObject("GameGroup", &canvasObject);
  SceneObject& areaObj = Widget("Right", {0, 0}, {400, 400}, &group);  // centred on the screen
  auto& area = areaObj.AddComponent<engine::PressArea>();
  Counter releases;
  area.onRelease.Add(releases.Handler());
  // This hold has no finger behind it, and with the touch below it makes two separate holds.
  area.Press();  // as a script's hold does
  Touch(4, TouchPhase::Began, {270, 480});
  Frame();
  EXPECT_EQ(area.PressCount(), 2);

  group.SetActive(false);
  // There is no frame in between: deactivating the group must hand out one release for each hold
  // straight away, or listeners would go on acting as if held.
  EXPECT_EQ(releases.n, 2);
  EXPECT_FALSE(area.IsPressed());
  group.SetActive(true);
  // The finger's hold was already given back when the group was hidden, so its lift must not
  // release a second time or take the count below zero.
  Touch(4, TouchPhase::Ended, {270, 480});  // its finger lifting later changes nothing
  Frame();
  EXPECT_EQ(releases.n, 2);
  area.Release();  // nor does a release of what is not held
  EXPECT_EQ(releases.n, 2);
}

TEST_F(UiTest, JoystickDirectionFromADragIsClampedAndScriptsOverrideIt) {
  // 200 canvas units at scale 0.5 are 100 pixels across, which gives the radius of 50 pixels used
  // below.
  SceneObject& base = Widget("JoyStick", {540, 960}, {200, 200});  // pixels: centre (270, 480), radius 50
  SceneObject& handle = Widget("Handle", {0, 0}, {80, 80}, &base);
  auto& stick = base.AddComponent<engine::Joystick>();

  Touch(0, TouchPhase::Began, {270, 480});
  Frame();
  EXPECT_TRUE(stick.IsDragged());
  // Direction is measured from the base's centre, where this finger lands, so the stick is dragged
  // and still points nowhere.
  EXPECT_EQ(stick.Direction(), Vec2(0.0f));

  Touch(0, TouchPhase::Moved, {295, 480});  // half way to the right
  Frame();
  // The finger is 25 pixels from the centre of a 50 pixel radius: 25 / 50 = 0.5.
  EXPECT_NEAR(stick.Horizontal(), 0.5f, 1e-4f);
  EXPECT_NEAR(stick.Vertical(), 0.0f, 1e-4f);
  // The handle moves in canvas units: half of the 100 unit radius, which is the 25 pixels the
  // finger moved.
  EXPECT_NEAR(handle.GetComponent<engine::RectTransform>()->anchoredPosition.x, 50.0f, 1e-3f);

  Touch(0, TouchPhase::Moved, {270, 200});  // far below the base: length 1, straight down
  Frame();
  // 280 pixels over a radius of 50 would be a length of 5.6; it is cut to 1 and the direction is
  // kept.
  EXPECT_NEAR(glm::length(stick.Direction()), 1.0f, 1e-4f);
  EXPECT_NEAR(stick.Vertical(), -1.0f, 1e-4f);

  Touch(0, TouchPhase::Ended, {270, 200});
  Frame();
  EXPECT_FALSE(stick.IsDragged());
  EXPECT_EQ(stick.Direction(), Vec2(0.0f));
  // Lifting the finger puts the handle back in the middle within the same frame, with no easing.
  EXPECT_EQ(handle.GetComponent<engine::RectTransform>()->anchoredPosition, Vec2(0.0f));

  stick.SetExternalDirection({3, 4});
  // A script may pass a vector of any length over 1: (3, 4) has length 5 and is scaled down to
  // (0.6, 0.8).
  EXPECT_NEAR(stick.Horizontal(), 0.6f, 1e-5f);
  EXPECT_NEAR(stick.Vertical(), 0.8f, 1e-5f);
  Touch(0, TouchPhase::Began, {270, 480});  // fingers do not change a script's direction
  Frame();
  EXPECT_NEAR(stick.Horizontal(), 0.6f, 1e-5f);
  // Zero has no length to divide by, and must come out as zero and not as an invalid number.
  stick.SetExternalDirection({0, 0});
  EXPECT_EQ(stick.Direction(), Vec2(0.0f));
  stick.ClearExternalDirection();
  EXPECT_FALSE(stick.HasExternalDirection());
  EXPECT_EQ(engine::FindJoystick(scene), &stick);
}

TEST_F(UiTest, AHiddenJoystickPlacesItsHandleWhenItComesBack) {
  // Hidden under a parent, as in play when the screen's halves steer; shown
  // again both before its first frame (no creation hook yet) and after it.
  for (const bool ranBefore : {false, true}) {
    SceneObject& holder = Widget("Holder", {540, 960}, {540, 960});
    SceneObject& base = Widget("JoyStick", {0, 0}, {200, 200}, &holder);  // the handle's reach: 100
    SceneObject& handle = Widget("Handle", {0, 0}, {80, 80}, &base);
    auto& stick = base.AddComponent<engine::Joystick>();
    auto* rect = handle.GetComponent<engine::RectTransform>();
    if (ranBefore) Frame();
    holder.SetActive(false);
    stick.SetExternalDirection({1, 0});
    stick.SetExternalDirection({0, -0.5f});  // the last one counts
    EXPECT_NEAR(stick.Vertical(), -0.5f, 1e-5f);
    holder.SetActive(true);
    EXPECT_NEAR(rect->anchoredPosition.x, 0.0f, 1e-3f) << ranBefore;
    EXPECT_NEAR(rect->anchoredPosition.y, -50.0f, 1e-3f) << ranBefore;
    stick.SetExternalDirection({1, 0});  // in play, at once
    EXPECT_NEAR(rect->anchoredPosition.x, 100.0f, 1e-3f) << ranBefore;
    holder.SetActive(false);
    holder.SetActive(true);  // nothing due: it stays
    EXPECT_NEAR(rect->anchoredPosition.x, 100.0f, 1e-3f) << ranBefore;
    scene.Destroy(holder);
    Frame();
  }
}

TEST_F(UiTest, JoystickMovedUnderAHeldFingerTakesIt) {
  SceneObject& base = Widget("JoyStick", {100, 100}, {200, 200});  // pixels: centre (50, 50)
  auto& stick = base.AddComponent<engine::Joystick>();
  Touch(0, TouchPhase::Began, {400, 800});
  Frame();
  EXPECT_FALSE(stick.IsDragged());
  // The game places the base under the finger after the touch began.
  base.GetComponent<engine::RectTransform>()->SetScreenPosition({400, 800});
  // No touch event is queued for this frame; the stick has to look at fingers already down, not
  // just at those that begin on it.
  Frame();
  EXPECT_TRUE(stick.IsDragged());
  Touch(0, TouchPhase::Moved, {400, 850});
  Frame();
  // The finger is 50 pixels above the new centre, one full radius, so the stick is right at its
  // limit.
  EXPECT_NEAR(stick.Vertical(), 1.0f, 1e-4f);
}

TEST_F(UiTest, ScrollSnapStartsOnItsPageAndSnapsAfterADrag) {
  SceneObject& view = Widget("Scroll", {540, 960}, {1080, 800});  // as wide as the canvas
  auto& scroll = view.AddComponent<engine::ScrollSnap>();
  std::vector<SceneObject*> pages;
  for (int i = 0; i < 3; ++i) {
    SceneObject& cell = scene.CreateObject("Cell", &canvasObject);
    cell.AddComponent<engine::RectTransform>().sizeDelta = {600, 600};
    cell.AddComponent<engine::Image>();
    // AddPage moves the cell from the canvas to the scroll's content object, as the parent check
    // below shows.
    scroll.AddPage(cell);
    pages.push_back(&cell);
  }
  ASSERT_EQ(scroll.PageCount(), 3);
  EXPECT_EQ(pages[1]->Parent(), scroll.content);
  // Set after the pages were added and before the first frame, which is when the starting page
  // takes effect; with three pages, 7 becomes 2.
  scroll.startingPage = 7;  // beyond the last page: clamped
  Frame();
  EXPECT_EQ(scroll.CurrentPage(), 2);
  EXPECT_NEAR(pages[2]->GetComponent<engine::RectTransform>()->ScreenRect().Center().x, 270.0f, 1e-2f);

  scroll.GoToPage(0, true);
  // A finger dragged 60% of a page to the left, lifted: the next page.
  Touch(0, TouchPhase::Began, {400, 480});
  Frame();
  // A page is as wide as the screen, 540 pixels, and 0.6 × 540 = 324.
  Touch(0, TouchPhase::Moved, {400 - 324, 480});
  Frame();
  EXPECT_TRUE(scroll.IsDragged());
  // The page follows the content during the drag: past the half-way point it is already 1, before
  // the finger lifts.
  EXPECT_EQ(scroll.CurrentPage(), 1);
  Touch(0, TouchPhase::Ended, {400 - 324, 480});
  Frame();
  EXPECT_FALSE(scroll.IsDragged());
  EXPECT_EQ(scroll.CurrentPage(), 1);
  // Two seconds of frames give the easing time to finish; the lift picks the page but does not
  // jump to it.
  for (int i = 0; i < 120; ++i) Frame();
  // The offset is in canvas units and grows negative to the right: one page of 1080 units.
  EXPECT_FLOAT_EQ(scroll.ContentOffset(), -1080.0f);  // eased all the way onto page 1

  // A short flick still turns one page; a tiny one stays.
  Touch(0, TouchPhase::Began, {200, 480});
  Frame();
  // 140 of 540 pixels is about 26 %, too little to change the page by distance alone, but it was
  // covered within one frame. There is no Moved event, so the lift position itself must count as
  // movement.
  Touch(0, TouchPhase::Ended, {200 + 140, 480});
  Frame();
  EXPECT_EQ(scroll.CurrentPage(), 0);
  for (int i = 0; i < 120; ++i) Frame();
  Touch(0, TouchPhase::Began, {200, 480});
  Frame();
  // 50 pixels is about 9 % of a page; even as quick as the flick above, it must leave the page as
  // it is.
  Touch(0, TouchPhase::Ended, {200 - 50, 480});
  Frame();
  EXPECT_EQ(scroll.CurrentPage(), 0);
}

TEST_F(UiTest, DragOnAButtonInAScrollViewScrollsInsteadOfClicking) {
  SceneObject& view = Widget("Scroll", {540, 960}, {1080, 800});
  auto& scroll = view.AddComponent<engine::ScrollSnap>();
  SceneObject& cell = Widget("StoreCell0", {0, 0}, {600, 600}, &canvasObject);
  auto& buy = cell.AddComponent<Button>();
  Counter clicks;
  buy.onClick.Add(clicks.Handler());
  scroll.AddPage(cell);
  // A second page gives the view somewhere to scroll to.
  scroll.AddPage(scene.CreateObject("Second"));
  Frame();

  Touch(0, TouchPhase::Began, {270, 480});
  Frame();
  // 20 pixels of movement turn the touch into a drag of the scroll view, which takes it away from
  // the button for good: coming back to the start does not restore the click.
  Touch(0, TouchPhase::Moved, {250, 480});
  Frame();
  Touch(0, TouchPhase::Ended, {270, 480});  // back over the button, yet no click
  Frame();
  EXPECT_EQ(clicks.n, 0);
  // Two pixels of shake are not a drag, so the tap still reaches the button inside the view.
  Tap({270, 480}, {272, 480});  // a plain tap on the cell clicks
  EXPECT_EQ(clicks.n, 1);
}

TEST_F(UiTest, GuiDrawListHoldsOnlyTheLatestFrame) {
  struct Background final : engine::Behaviour {
    engine::Sprite sprite;
    void OnGui() override {
      engine::Gui::DrawTexture(Rect{0, 0, 540, 960}, sprite);
      engine::Gui::Label(Rect{0, 0, 100, 20}, "hello");
    }
    ENGINE_COMPONENT(Background)
  };
  // The draw list is shared by the whole process, so whatever earlier code left in it has to go
  // before counting.
  engine::Gui::Clear();
  auto& bg = scene.CreateObject("Background").AddComponent<Background>();
  Frame();
  // The second frame draws the same two commands again; a list that piled up would hold four.
  Frame();
  const auto& cmds = engine::Gui::Commands();
  ASSERT_EQ(cmds.size(), 2u);
  // The command points at the component's own sprite, so the sprite must outlive the drawing of
  // the list.
  EXPECT_EQ(cmds[0].sprite, &bg.sprite);
  EXPECT_EQ(cmds[0].rect, (Rect{0, 0, 540, 960}));
  EXPECT_EQ(engine::Gui::TextOf(cmds[1]), "hello");
  bg.SetEnabled(false);
  Frame();
  // The list is emptied by the frame itself, even when no component draws anything.
  EXPECT_TRUE(engine::Gui::Commands().empty());
}

TEST_F(UiTest, ClonedButtonCallsItsOwnParts) {
  struct Cell final : engine::Behaviour {
    int clicked = 0;
    void OnClick() { ++clicked; }
    ENGINE_COMPONENT(Cell)
  };
  SceneObject& prefab = scene.CreateTemplate("Cell");
  auto& cell = prefab.AddComponent<Cell>();
  prefab.AddComponent<engine::RectTransform>();
  // The handler is bound to the template's own Cell. Cloning has to point it at the Cell of the
  // clone, or a click on the copy would count on the template.
  prefab.AddComponent<Button>().onClick.Add(engine::Delegate<>::From<&Cell::OnClick>(&cell));

  SceneObject& clone = scene.Instantiate(prefab, &canvasObject);
  ASSERT_TRUE(clone.GetComponent<Button>()->Click());
  EXPECT_EQ(clone.GetComponent<Cell>()->clicked, 1);
  EXPECT_EQ(cell.clicked, 0);
}
