// SPDX-License-Identifier: MIT
#include "desktop/sdl_input_source.h"

#include <gtest/gtest.h>

#include "desktop/desktop_libraries.h"
#include "engine/button.h"
#include "engine/control_bindings.h"
#include "engine/input.h"
#include "engine/joystick.h"
#include "engine/press_area.h"
#include "engine/rect_transform.h"
#include "support/scene_fixture.h"

namespace desktop {
namespace {

using Side = SteeringHolds::Side;

// One row of the key table: a key code and the control it must give when no bindings table is
// involved.
struct KeyCase {
  SDL_Keycode key;
  Control control;
};

// Taking the rows as parameters makes each a test of its own, so one wrong key fails alone and the
// other rows still run.
class ControlForKeyTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(ControlForKeyTest, KeyMeansItsControl) {
  EXPECT_EQ(ControlForKey(GetParam().key), GetParam().control);
}

// Left and A share a control, as do Right and D, and Escape and the Android back key. W stands for
// a key without a control and must give None rather than a neighbour's.
INSTANTIATE_TEST_SUITE_P(
    Keys, ControlForKeyTest,
    ::testing::Values(KeyCase{SDLK_LEFT, Control::SteerLeft}, KeyCase{SDLK_a, Control::SteerLeft},
                      KeyCase{SDLK_RIGHT, Control::SteerRight}, KeyCase{SDLK_d, Control::SteerRight},
                      KeyCase{SDLK_ESCAPE, Control::Back}, KeyCase{SDLK_AC_BACK, Control::Back},
                      KeyCase{SDLK_s, Control::Screenshot}, KeyCase{SDLK_F11, Control::Fullscreen},
                      KeyCase{SDLK_p, Control::Pause}, KeyCase{SDLK_w, Control::None}));

// A gives None here although it works in menus: the source turns it into the Enter key, as the
// menu test further down shows, so it must not become a control as well.
TEST(ControlForButtonTest, PadButtonsSteerGoBackAndPlay) {
  EXPECT_EQ(ControlForButton(SDL_CONTROLLER_BUTTON_DPAD_LEFT), Control::SteerLeft);
  EXPECT_EQ(ControlForButton(SDL_CONTROLLER_BUTTON_LEFTSHOULDER), Control::SteerLeft);
  EXPECT_EQ(ControlForButton(SDL_CONTROLLER_BUTTON_DPAD_RIGHT), Control::SteerRight);
  EXPECT_EQ(ControlForButton(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER), Control::SteerRight);
  EXPECT_EQ(ControlForButton(SDL_CONTROLLER_BUTTON_B), Control::Back);
  EXPECT_EQ(ControlForButton(SDL_CONTROLLER_BUTTON_START), Control::Pause);
  EXPECT_EQ(ControlForButton(SDL_CONTROLLER_BUTTON_A), Control::None);
}

// The return value reports a change of the whole side, not of one key. Left down gives Pressed, A
// down adds a second holder, Left up leaves A holding, and only A up gives Released. A repeat must
// not count as a second holder, or the side would stay held after its last key came up.
TEST(SteeringHoldsTest, AreaIsHeldFromTheFirstKeyDownToTheLastKeyUp) {
  SteeringHolds h;
  EXPECT_EQ(h.Down(Side::Left, SDLK_LEFT), SteeringHolds::Change::Pressed);
  EXPECT_EQ(h.Down(Side::Left, SDLK_LEFT), SteeringHolds::Change::None) << "a repeat";
  EXPECT_EQ(h.Down(Side::Left, SDLK_a), SteeringHolds::Change::None);
  EXPECT_EQ(h.Up(Side::Left, SDLK_LEFT), SteeringHolds::Change::None);
  EXPECT_TRUE(h.Held(Side::Left));
  EXPECT_EQ(h.Up(Side::Left, SDLK_a), SteeringHolds::Change::Released);
  EXPECT_EQ(h.Up(Side::Left, SDLK_a), SteeringHolds::Change::None) << "an up without a down";
  EXPECT_FALSE(h.Held(Side::Right));
}

// Drives a real SdlInputSource with hand-built SDL events. Most tests need neither a window nor
// the SDL library: the helpers fill in an SDL_Event and pass it straight to HandleEvent. Only
// tests that call StartControllers load SDL and use its own event queue. Steering shows on the two
// press areas as soon as an event is handled, while keys and touches are read from Input after a
// Frame.
class SdlInputSourceTest : public contrail::test::SceneFixture {
 protected:
  SdlInputSourceTest() {
    // Both sizes are equal, so a mouse pixel is a game pixel and only y is turned over; the touch
    // test relies on this.
    viewport_.Resize({540, 960}, {540, 960});
    auto src = std::make_unique<SdlInputSource>(viewport_);
    // The pointer is taken before the move, because src is empty once Input owns the source.
    source_ = src.get();
    Runtime().GetInput().SetSource(std::move(src));
    left_ = &Area("LeftArea");
    right_ = &Area("RightArea");
    source_->SetSteeringAreas(left_, right_);
  }

  engine::PressArea& Area(const char* name) {
    engine::SceneObject& o = Make(name);
    o.AddComponent<engine::RectTransform>();
    return o.AddComponent<engine::PressArea>();
  }

  // The event starts zeroed, so a test sets just what matters here. A repeat is a key-down with
  // the flag set, as SDL sends while a key is held.
  void Key(SDL_Keycode key, bool down, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = key;
    e.key.repeat = repeat ? 1 : 0;
    source_->HandleEvent(e);
  }
  // SDL_Event is a union: a motion keeps its position in another member than a button does, so the
  // coordinates must go into the one that matches the type.
  void Mouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.x = x;
      e.motion.y = y;
    } else {
      e.button.button = SDL_BUTTON_LEFT;
      e.button.x = x;
      e.button.y = y;
    }
    source_->HandleEvent(e);
  }
  // No controller needs to be open for this: the event goes straight to the source, with its
  // device id left at 0.
  void PadButton(SDL_GameControllerButton b, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.button = static_cast<Uint8>(b);
    source_->HandleEvent(e);
  }
  // The value is SDL's raw axis range, -32768 to 32767, with positive y pointing down.
  void Axis(SDL_GameControllerAxis axis, int16_t value) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.axis = static_cast<Uint8>(axis);
    e.caxis.value = value;
    source_->HandleEvent(e);
  }
  void FocusLost() {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    source_->HandleEvent(e);
  }
  engine::Input& Input() { return Runtime().GetInput(); }
  /// SDL's controllers, for virtual ones the test plugs in (SDL's events go
  /// to the source through PumpEvents).
  bool StartControllers() {
    // A fatal ASSERT can't be used in a function that returns a value, so failures are recorded
    // with ADD_FAILURE and the caller stops the test with ASSERT_TRUE on the result.
    std::string error;
    if (!LoadDesktopLibraries(error)) {
      ADD_FAILURE() << error;
      return false;
    }
    // SDL counts how often a subsystem is started, so a test that gets true here must end with the
    // matching QuitSubSystem.
    if (sdl::InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) != 0) {
      ADD_FAILURE() << sdl::GetError();
      return false;
    }
    return true;
  }
  void PumpEvents() {
    // A virtual controller's new state becomes events only when SDL updates its devices, so tests
    // call this after each change and before checking the areas.
    sdl::PumpEvents();
    SDL_Event e;
    while (sdl::PollEvent(&e)) source_->HandleEvent(e);
  }

  render::GameViewport viewport_;
  // Not owned: Input holds the source, so this is valid only while that source stays installed.
  SdlInputSource* source_ = nullptr;
  engine::PressArea* left_ = nullptr;
  engine::PressArea* right_ = nullptr;
};

TEST_F(SdlInputSourceTest, ArrowKeysAndLettersPressTheSteeringAreas) {
  Key(SDLK_LEFT, true);
  EXPECT_EQ(left_->PressCount(), 1);
  Key(SDLK_a, true);
  // The third argument marks a repeat. Left and A are both down by now, and the count must still
  // be 1.
  Key(SDLK_LEFT, true, true);
  EXPECT_EQ(left_->PressCount(), 1) << "two keys, one press";
  Key(SDLK_LEFT, false);
  EXPECT_TRUE(left_->IsPressed());
  Key(SDLK_a, false);
  EXPECT_FALSE(left_->IsPressed());
  Key(SDLK_d, true);
  EXPECT_TRUE(right_->IsPressed());
  Key(SDLK_d, false);
  EXPECT_FALSE(right_->IsPressed());
}

// The key goes down while the area is hidden, so it makes no press. The finger then brings the
// count to 1, and the key-up must leave it there. Releasing on every key-up would take it to 0 and
// cut off the finger.
TEST_F(SdlInputSourceTest, HiddenAreaTakesNoKeyPressAndAFingersPressSurvivesTheKeyUp) {
  left_->Object().SetActive(false);
  Key(SDLK_LEFT, true);
  left_->Object().SetActive(true);
  left_->Press();  // a finger
  Key(SDLK_LEFT, false);
  EXPECT_EQ(left_->PressCount(), 1) << "the key let go of a press it never made";
}

TEST_F(SdlInputSourceTest, EscapeIsBackForOneFrame) {
  Key(SDLK_ESCAPE, true);
  Frame();
  // GetKeyDown is true just for the frame in which the key went down; the second Frame clears it
  // though Escape is still held.
  EXPECT_TRUE(Input().GetKeyDown(engine::Key::Back));
  Frame();
  EXPECT_FALSE(Input().GetKeyDown(engine::Key::Back));
  Key(SDLK_ESCAPE, false);
  Key(SDLK_s, true);
  Frame();
  EXPECT_TRUE(Input().GetKeyDown(engine::Key::S));
}

TEST_F(SdlInputSourceTest, MouseIsFingerZeroAndManyMovesArriveAsOne) {
  Mouse(SDL_MOUSEBUTTONDOWN, 100, 900);
  Frame();
  ASSERT_EQ(Input().TouchCount(), 1);
  EXPECT_EQ(Input().GetTouch(0).fingerId, 0);
  EXPECT_EQ(Input().GetTouch(0).phase, engine::TouchPhase::Began);
  // SDL counts y from the top and the game from the bottom: 960 - 900 = 60.
  EXPECT_EQ(Input().GetTouch(0).position, engine::Vec2(100, 60));
  // Ten motions, x from 110 to 200, arrive before one Frame. They must merge into a single Moved
  // touch at the last position.
  for (int x = 110; x <= 200; x += 10) Mouse(SDL_MOUSEMOTION, x, 900);
  Frame();
  ASSERT_EQ(Input().TouchCount(), 1);
  EXPECT_EQ(Input().GetTouch(0).phase, engine::TouchPhase::Moved);
  EXPECT_EQ(Input().GetTouch(0).position, engine::Vec2(200, 60));
  // A frame without a motion, with the button still down, reports the finger as Stationary.
  Frame();
  EXPECT_EQ(Input().GetTouch(0).phase, engine::TouchPhase::Stationary);
  Mouse(SDL_MOUSEBUTTONUP, 200, 900);
  Frame();
  // The ended touch stays for one frame so that the game can see it, and is gone in the next.
  EXPECT_EQ(Input().GetTouch(0).phase, engine::TouchPhase::Ended);
  Frame();
  EXPECT_EQ(Input().TouchCount(), 0);
  Mouse(SDL_MOUSEMOTION, 10, 10);
  Frame();
  EXPECT_EQ(Input().TouchCount(), 0) << "a mouse that hovers is no finger";
}

TEST_F(SdlInputSourceTest, LosingFocusLetsGoOfEverything) {
  Mouse(SDL_MOUSEBUTTONDOWN, 100, 100);
  Key(SDLK_RIGHT, true);
  Frame();
  FocusLost();
  // Checked before any Frame: the area is let go while the event is handled, whereas the touch and
  // the key change at the next Frame.
  EXPECT_FALSE(right_->IsPressed());
  Frame();
  ASSERT_EQ(Input().TouchCount(), 1);
  EXPECT_EQ(Input().GetTouch(0).phase, engine::TouchPhase::Canceled);
  EXPECT_FALSE(Input().GetKey(engine::Key::Right));
  // The key's own up comes later, to another window: nothing happens.
  Key(SDLK_RIGHT, false);
  // The focus loss already let go, so this late key-up must not release a second time.
  EXPECT_EQ(right_->PressCount(), 0);
}

TEST_F(SdlInputSourceTest, ControllerSteersGoesBackAndPlays) {
  PadButton(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
  PadButton(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, true);
  // The shoulder button still holds the side, so letting go of the D-pad must not end the turn.
  PadButton(SDL_CONTROLLER_BUTTON_DPAD_LEFT, false);
  EXPECT_TRUE(left_->IsPressed());
  PadButton(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, false);
  EXPECT_FALSE(left_->IsPressed());

  PadButton(SDL_CONTROLLER_BUTTON_B, true);
  Frame();
  EXPECT_TRUE(Input().GetKeyDown(engine::Key::Back));

  engine::SceneObject& menu = Make("Menu");
  engine::SceneObject& play = Make("PlayButton", &menu);
  auto& button = play.AddComponent<engine::Button>();
  int clicks = 0;
  button.onClick.Add(engine::Delegate<>::FromCallable([&] { ++clicks; }));
  // The button is given by scene and name, and Start clicks it only while it can be used.
  source_->SetPlayButton(&Scene(), "PlayButton");
  Frame();
  PadButton(SDL_CONTROLLER_BUTTON_START, true);
  // The click happens while the event is handled, without a Frame in between.
  EXPECT_EQ(clicks, 1);
  // Hiding the parent is enough to make the button unavailable, so the same Start press now
  // becomes the Pause key.
  menu.SetActive(false);
  PadButton(SDL_CONTROLLER_BUTTON_START, true);
  EXPECT_EQ(clicks, 1) << "Start plays only from the menu";
  Frame();
  EXPECT_TRUE(Input().GetKeyDown(engine::Key::Pause)) << "in play Start pauses";
}

TEST_F(SdlInputSourceTest, TheControlsTableDecidesWhatKeysAndButtonsDo) {
  engine::ControlBindings bindings;
  // The table is handed over by pointer before it is changed, so the bindings made below must take
  // effect without a second SetBindings.
  source_->SetBindings(&bindings);
  bindings.BindKey(engine::ControlAction::Pause, 0, "K");
  bindings.BindKey(engine::ControlAction::SteerLeft, 0, "Q");
  bindings.BindKey(engine::ControlAction::Screenshot, 0, "F12");
  bindings.BindButton(engine::ControlAction::Back, "y");
  Key(SDLK_k, true);
  Frame();
  EXPECT_TRUE(Input().GetKeyDown(engine::Key::Pause));
  // The raw name is spelled as BindKey takes it, so a key just pressed can be bound by that name.
  EXPECT_EQ(Input().RawKeyDown(), "K");
  Key(SDLK_k, false);
  // Binding K in slot 0 replaced P there, so P must no longer do anything.
  Key(SDLK_p, true);
  Frame();
  EXPECT_FALSE(Input().GetKeyDown(engine::Key::Pause)) << "P no longer pauses";
  Key(SDLK_p, false);
  Key(SDLK_q, true);
  EXPECT_TRUE(left_->IsPressed());
  Key(SDLK_q, false);
  EXPECT_FALSE(left_->IsPressed());
  Key(SDLK_s, true);
  Frame();
  // Key::S stands for the screenshot action, not the letter: S no longer triggers it, and F12
  // below does.
  EXPECT_FALSE(Input().GetKeyDown(engine::Key::S));
  Key(SDLK_s, false);
  Key(SDLK_F12, true);
  Frame();
  EXPECT_TRUE(Input().GetKeyDown(engine::Key::S)) << "the screenshot key moved to F12";
  PadButton(SDL_CONTROLLER_BUTTON_Y, true);
  Frame();
  EXPECT_TRUE(Input().GetKeyDown(engine::Key::Back));
  EXPECT_EQ(Input().RawButtonDown(), "y");
  // Escape stays Back for the menus whatever the table says.
  bindings.BindKey(engine::ControlAction::Back, 0, "Backspace");
  Key(SDLK_ESCAPE, true);
  Frame();
  EXPECT_TRUE(Input().GetKeyDown(engine::Key::Back));
}

TEST_F(SdlInputSourceTest, DpadStickAndAMoveThroughMenusOncePerPush) {
  // Each button must arrive as a menu key. D-pad left and right also steer, so one push serves
  // both uses.
  const struct {
    SDL_GameControllerButton button;
    engine::Key key;
  } cases[] = {{SDL_CONTROLLER_BUTTON_DPAD_UP, engine::Key::Up},
               {SDL_CONTROLLER_BUTTON_DPAD_DOWN, engine::Key::Down},
               {SDL_CONTROLLER_BUTTON_DPAD_LEFT, engine::Key::Left},
               {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, engine::Key::Right},
               {SDL_CONTROLLER_BUTTON_A, engine::Key::Enter}};
  for (const auto& c : cases) {
    PadButton(c.button, true);
    Frame();
    EXPECT_TRUE(Input().GetKeyDown(c.key)) << engine::KeyName(c.key);
    PadButton(c.button, false);
  }
  Axis(SDL_CONTROLLER_AXIS_LEFTX, 30000);
  Frame();
  EXPECT_TRUE(Input().GetKeyDown(engine::Key::Right));
  // The stick moves further but was never centred, so this is the same push and gives no second
  // key-down.
  Axis(SDL_CONTROLLER_AXIS_LEFTX, 31000);
  Frame();
  EXPECT_FALSE(Input().GetKeyDown(engine::Key::Right)) << "a held stick moves once";
  // X is centred first so that the push on y stands alone as a new one.
  Axis(SDL_CONTROLLER_AXIS_LEFTX, 0);
  Axis(SDL_CONTROLLER_AXIS_LEFTY, 30000);
  Frame();
  EXPECT_TRUE(Input().GetKeyDown(engine::Key::Down)) << "stick down is screen down";
}

/// A controller that SDL makes up: plugged in and pulled out while the game runs.
TEST_F(SdlInputSourceTest, AControllerPluggedInDuringPlaySteersAndPullingItOutLetsGo) {
  ASSERT_TRUE(StartControllers());
  // Empties the queue of whatever starting SDL put there, so that the rounds begin with their own
  // events.
  PumpEvents();
  // The second round shows that a controller can be opened and can steer again after one was
  // pulled out.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    const int index = sdl::JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                 SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(index, 0) << sdl::GetError();
    // Delivers the device-added event, on which the source opens the controller. SDL finds a
    // joystick by instance id only once it is open, so the non-null check below proves that the
    // source did so.
    PumpEvents();
    SDL_Joystick* joystick = sdl::JoystickFromInstanceID(sdl::JoystickGetDeviceInstanceID(index));
    ASSERT_NE(joystick, nullptr) << "the game opened the controller it was told of";
    sdl::JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 1);
    PumpEvents();
    EXPECT_TRUE(left_->IsPressed());
    // Pulled out mid-turn: the plane stops turning.
    sdl::JoystickDetachVirtual(index);
    // The test sends no button-up itself: the removal alone must end the hold.
    PumpEvents();
    EXPECT_FALSE(left_->IsPressed());
  }
  sdl::QuitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS);
}

TEST_F(SdlInputSourceTest, TheLeftStickAndTheTriggersSteerWithTheTouchAreas) {
  ASSERT_TRUE(StartControllers());
  const int index = sdl::JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                               SDL_CONTROLLER_BUTTON_MAX, 0);
  ASSERT_GE(index, 0) << sdl::GetError();
  PumpEvents();
  SDL_Joystick* pad = sdl::JoystickFromInstanceID(sdl::JoystickGetDeviceInstanceID(index));
  ASSERT_NE(pad, nullptr);
  // A virtual device's axes span the raw range: a trigger at rest is its lowest.
  sdl::JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT, -32768);
  // Both triggers are put at rest before the first step. Left at 0, the middle of the raw range,
  // they would read as half pulled.
  sdl::JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
  PumpEvents();
  // The rows run in order and each builds on the state before it. At -14000 the stick still steers
  // because it came from -30000, and the jump to 30000 must release left and press right in one
  // go. The last row leaves the right trigger pulled for the check after the loop.
  const struct {
    const char* what;
    SDL_GameControllerAxis axis;
    int16_t value;
    bool left, right;
  } steps[] = {
      {"stick pushed left", SDL_CONTROLLER_AXIS_LEFTX, -30000, true, false},
      {"stick a little back: still turning", SDL_CONTROLLER_AXIS_LEFTX, -14000, true, false},
      {"stick over to the right", SDL_CONTROLLER_AXIS_LEFTX, 30000, false, true},
      {"stick centred", SDL_CONTROLLER_AXIS_LEFTX, 0, false, false},
      {"left trigger pulled", SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767, true, false},
      {"left trigger let go", SDL_CONTROLLER_AXIS_TRIGGERLEFT, -32768, false, false},
      {"right trigger pulled", SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 25000, false, true},
  };
  for (const auto& step : steps) {
    sdl::JoystickSetVirtualAxis(pad, step.axis, step.value);
    PumpEvents();
    EXPECT_EQ(left_->IsPressed(), step.left) << step.what;
    EXPECT_EQ(right_->IsPressed(), step.right) << step.what;
  }
  // Pulled out with the trigger held: the plane stops turning.
  sdl::JoystickDetachVirtual(index);
  PumpEvents();
  EXPECT_FALSE(right_->IsPressed());
  sdl::QuitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS);
}

TEST_F(SdlInputSourceTest, LeftStickMovesTheJoystickAndHandsItBackWhenCentred) {
  engine::SceneObject& o = Make("Joystick");
  o.AddComponent<engine::RectTransform>();
  auto& joystick = o.AddComponent<engine::Joystick>();
  source_->SetJoystick(&joystick);
  Axis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
  Axis(SDL_CONTROLLER_AXIS_LEFTY, -32768);
  ASSERT_TRUE(joystick.HasExternalDirection());
  // A full push right and up is a diagonal, brought to length 1: each part is 1/√2, about 0.7071.
  // SDL's y of -32768 is up, so its sign is turned.
  EXPECT_NEAR(joystick.Direction().x, 0.7071f, 1e-3f);
  EXPECT_NEAR(joystick.Direction().y, 0.7071f, 1e-3f) << "stick up is screen up";
  // 1000 of 32767 is about 3 percent, the small offset of a stick at rest. It must count as
  // centred, or the stick would keep the on-screen joystick from touch.
  Axis(SDL_CONTROLLER_AXIS_LEFTX, 1000);
  Axis(SDL_CONTROLLER_AXIS_LEFTY, 0);
  EXPECT_FALSE(joystick.HasExternalDirection());
}

}  // namespace
}  // namespace desktop
