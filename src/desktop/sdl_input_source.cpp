// SPDX-License-Identifier: MIT
#include "desktop/sdl_input_source.h"

#include <algorithm>
#include <cmath>

#include "desktop/desktop_libraries.h"
#include "engine/button.h"
#include "engine/joystick.h"
#include "engine/log.h"
#include "engine/press_area.h"

namespace desktop {

namespace {

using engine::TouchPhase;

// Turns SDL events into the engine's touches, keys, steering presses and joystick directions.
// HandleEvent passes each event to a handler: the mouse and fingers go through Finger into
// fingers_, keys and pad buttons queue engine keys or call Steer, and axes go to Stick, which may
// do both and also drives the on-screen joystick. Keys, buttons and axes meet in holds_, so an
// area is pressed or released only when a side's state changes. Poll hands what has gathered to
// the frame, and ReleaseAll drops held state when the focus or a pad is lost.
bool EngineKey(SDL_Keycode key, engine::Key& out) {
  switch (key) {
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:
      out = engine::Key::Back;
      return true;
    case SDLK_LEFT:
      out = engine::Key::Left;
      return true;
    case SDLK_RIGHT:
      out = engine::Key::Right;
      return true;
    case SDLK_UP:
      out = engine::Key::Up;
      return true;
    case SDLK_DOWN:
      out = engine::Key::Down;
      return true;
    case SDLK_a:
      out = engine::Key::A;
      return true;
    case SDLK_d:
      out = engine::Key::D;
      return true;
    case SDLK_F11:
      out = engine::Key::F11;
      return true;
    case SDLK_SPACE:
      out = engine::Key::Space;
      return true;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      out = engine::Key::Enter;
      return true;
    default:
      return false;
  }
}

// Keys and buttons share the holders' list; buttons are told apart from key
// codes by a bit no key code uses.
constexpr int kButtonSource = 1 << 30;
// The left stick and the triggers steer as held buttons do: pushed or pulled
// past the first amount they hold their side, back under the second they let go.
constexpr int kAxisSource = 1 << 29;
constexpr float kAxisSteerOn = 0.5f;
constexpr float kAxisSteerOff = 0.35f;

}  // namespace

SdlInputSource::SdlInputSource(const render::GameViewport& viewport) : viewport_(viewport) {}

SdlInputSource::~SdlInputSource() {
  for (Pad& p : pads_)
    if (p.controller) sdl::GameControllerClose(p.controller);
}

void SdlInputSource::SetSteeringAreas(engine::PressArea* left, engine::PressArea* right) {
  // Forgetting the old presses means that a key still held across the swap sends no Release to a
  // new area that never had its Press.
  areas_[0] = left;
  areas_[1] = right;
  areaPressed_[0] = areaPressed_[1] = false;
}

void SdlInputSource::SetPlayButton(const engine::Scene* scene, std::string name) {
  scene_ = scene;
  playButton_ = std::move(name);
}

void SdlInputSource::HandleEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      Key(e.key.keysym.sym, e.type == SDL_KEYDOWN, e.key.repeat != 0);
      break;
    case SDL_MOUSEBUTTONDOWN:
      // SDL also makes mouse events out of touches. Those are skipped here, since the finger
      // events already report the same touch.
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
      mouseDown_ = true;
      Finger(0, TouchPhase::Began, viewport_.WindowToScreen({float(e.button.x), float(e.button.y)}));
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) break;
      Finger(0, TouchPhase::Moved, viewport_.WindowToScreen({float(e.motion.x), float(e.motion.y)}));
      break;
    case SDL_MOUSEBUTTONUP:
      // ReleaseAll clears mouseDown_, so a button let go after the focus was lost does not end a
      // finger that has already been cancelled.
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouseDown_) break;
      mouseDown_ = false;
      Finger(0, TouchPhase::Ended, viewport_.WindowToScreen({float(e.button.x), float(e.button.y)}));
      break;
    case SDL_FINGERDOWN: {
      const int id = FingerId(e.tfinger.fingerId, true);
      Finger(id, TouchPhase::Began, viewport_.NormalisedToScreen({e.tfinger.x, e.tfinger.y}));
      break;
    }
    case SDL_FINGERMOTION: {
      const int id = FingerId(e.tfinger.fingerId, false);
      // Id 0 means the finger is unknown, for instance because ReleaseAll cleared the list while
      // it was still down. Its moves are ignored until it touches again.
      if (id > 0) Finger(id, TouchPhase::Moved, viewport_.NormalisedToScreen({e.tfinger.x, e.tfinger.y}));
      break;
    }
    case SDL_FINGERUP: {
      const int id = FingerId(e.tfinger.fingerId, false);
      if (id <= 0) break;
      Finger(id, TouchPhase::Ended, viewport_.NormalisedToScreen({e.tfinger.x, e.tfinger.y}));
      // The pair goes only after Ended has been sent under its id. The next touch then gets a
      // fresh id even if SDL uses the same finger id again.
      sdlFingers_.erase(std::remove_if(sdlFingers_.begin(), sdlFingers_.end(),
                                       [&](const auto& f) { return f.first == e.tfinger.fingerId; }),
                        sdlFingers_.end());
      break;
    }
    case SDL_CONTROLLERDEVICEADDED:
      AddPad(e.cdevice.which);
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      RemovePad(e.cdevice.which);
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      Button(static_cast<SDL_GameControllerButton>(e.cbutton.button), e.type == SDL_CONTROLLERBUTTONDOWN,
             e.cbutton.which);
      break;
    case SDL_CONTROLLERAXISMOTION:
      Stick(e.caxis.which, e.caxis.axis, e.caxis.value);
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) ReleaseAll();
      break;
    default:
      break;
  }
}

void SdlInputSource::Key(SDL_Keycode key, bool down, bool repeat) {
  if (repeat) return;
  engine::Key k;
  // The menus' own keys (arrows, Enter, Space, Escape) work whatever the table says.
  if (EngineKey(key, k)) Press(k, down);
  if (down) rawKeyDown_ = KeyName(key);
  switch (ControlForKey(key, Bindings())) {
    case Control::SteerLeft:
      Steer(SteeringHolds::Side::Left, static_cast<int>(key), down);
      break;
    case Control::SteerRight:
      Steer(SteeringHolds::Side::Right, static_cast<int>(key), down);
      break;
    case Control::Back:
      // Escape and AC_BACK have already pressed Back through EngineKey above, so pressing it here
      // too would queue it twice.
      if (key != SDLK_ESCAPE && key != SDLK_AC_BACK) Press(engine::Key::Back, down);
      break;
    case Control::Screenshot:
      Press(engine::Key::S, down);
      break;
    case Control::Pause:
      Press(engine::Key::Pause, down);
      break;
    default:
      break;
  }
}

void SdlInputSource::Press(engine::Key key, bool down) {
  if (down) queue_.PressKey(key);
  queue_.SetKeyHeld(key, down);
}

void SdlInputSource::Steer(SteeringHolds::Side side, int source, bool down) {
  const int s = static_cast<int>(side);
  // Each source is recorded under its side, and only a change of the whole side reaches the area.
  // Areas are not touched when the change is neither Pressed nor Released.
  const SteeringHolds::Change change = down ? holds_.Down(side, source) : holds_.Up(side, source);
  engine::PressArea* area = areas_[s];
  if (change == SteeringHolds::Change::Pressed) {
    // As with a finger, an area the player cannot see takes no press.
    if (area && area->IsActiveAndEnabled() && engine::IsVisible(area->Object())) {
      area->Press();
      areaPressed_[s] = true;
    }
  } else if (change == SteeringHolds::Change::Released) {
    // Release goes only to an area that took the Press, and it is sent even if the area has been
    // hidden since.
    if (area && areaPressed_[s]) area->Release();
    areaPressed_[s] = false;
  }
}

void SdlInputSource::Button(SDL_GameControllerButton button, bool down, SDL_JoystickID pad) {
  if (down) rawButtonDown_ = ButtonName(button);
  // The d-pad and A move through menus and press their buttons.
  switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      Press(engine::Key::Up, down);
      break;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      Press(engine::Key::Down, down);
      break;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      Press(engine::Key::Left, down);
      break;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      Press(engine::Key::Right, down);
      break;
    case SDL_CONTROLLER_BUTTON_A:
      Press(engine::Key::Enter, down);
      break;
    default:
      break;
  }
  switch (ControlForButton(button, Bindings())) {
    case Control::SteerLeft:
      // The pad and the button are packed into the source, so the same button on two pads holds
      // the side separately. The left shoulder (9) of pad 1 gives kButtonSource | 256 | 9.
      Steer(SteeringHolds::Side::Left, kButtonSource | (pad << 8) | button, down);
      break;
    case Control::SteerRight:
      Steer(SteeringHolds::Side::Right, kButtonSource | (pad << 8) | button, down);
      break;
    case Control::Back:
      if (down) queue_.PressKey(engine::Key::Back);
      break;
    case Control::Screenshot:
      if (down) queue_.PressKey(engine::Key::S);
      break;
    case Control::Pause:
      // On the menu the pause button plays; in play it pauses.
      if (!down) break;
      // A visible play button takes the click and the break skips the Pause key. With no scene, no
      // name, or a hidden or missing button, control falls through to Pause.
      if (scene_ && !playButton_.empty()) {
        if (engine::Button* play = engine::FindButton(*scene_, playButton_);
            play && engine::IsVisible(play->Object())) {
          play->Click();
          break;
        }
      }
      queue_.PressKey(engine::Key::Pause);
      break;
    default:
      break;
  }
}

void SdlInputSource::SteerByAxis(SteeringHolds::Side side, int source, float amount) {
  // Between the two limits the state stays as it was, so a trembling stick does not flicker.
  // Rising through 0.4 holds nothing yet, 0.5 presses, falling back to 0.4 keeps the hold, and
  // 0.34 releases it.
  const auto held = std::find(axisHolds_.begin(), axisHolds_.end(), source);
  if (held == axisHolds_.end() && amount >= kAxisSteerOn) {
    axisHolds_.push_back(source);
    Steer(side, source, true);
  } else if (held != axisHolds_.end() && amount < kAxisSteerOff) {
    axisHolds_.erase(held);
    Steer(side, source, false);
  }
}

void SdlInputSource::Stick(SDL_JoystickID pad, int axis, int16_t value) {
  // The range of int16_t is lopsided: -32768 / 32767 falls just below -1, so it is clamped.
  const float v = std::max(-1.0f, static_cast<float>(value) / 32767.0f);
  const int source = kAxisSource | (pad << 8);
  using Side = SteeringHolds::Side;
  if (axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT || axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT) {
    // The triggers turn as the shoulders above them do.
    const bool left = axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT;
    const auto shoulder = left ? SDL_CONTROLLER_BUTTON_LEFTSHOULDER : SDL_CONTROLLER_BUTTON_RIGHTSHOULDER;
    // The binding is looked up under the shoulder button. If that shoulder is bound to something
    // other than steering, the trigger does nothing.
    const Control control = ControlForButton(shoulder, Bindings());
    if (control == Control::SteerLeft || control == Control::SteerRight)
      SteerByAxis(control == Control::SteerLeft ? Side::Left : Side::Right, source | axis, v);
    return;
  }
  if (axis == SDL_CONTROLLER_AXIS_LEFTX) {
    stick_.x = v;
    // With the touch areas (the default steering) the stick holds a side;
    // with the on-screen joystick the areas are hidden and the joystick below steers.
    SteerByAxis(Side::Left, source | 0x10, -v);
    // Both sides see every move with opposite signs, so a swing from 0.8 to -0.8 presses the left
    // and releases the right in one event. The low bits 0x10 and 0x11 keep these sources apart
    // from the triggers, which use their axis numbers.
    SteerByAxis(Side::Right, source | 0x11, v);
  } else if (axis == SDL_CONTROLLER_AXIS_LEFTY) {
    stick_.y = -v;  // the stick's y grows downward, the screen's upward
  } else {
    return;
  }
  // A stick pushed well over moves through menus, once per push.
  int menuKey = -1;
  // Later tests overwrite earlier ones, so up and down win on a diagonal: (0.7, 0.7) first gives
  // Right, then Up.
  if (stick_.x <= -0.6f) menuKey = static_cast<int>(engine::Key::Left);
  if (stick_.x >= 0.6f) menuKey = static_cast<int>(engine::Key::Right);
  if (stick_.y >= 0.6f) menuKey = static_cast<int>(engine::Key::Up);
  if (stick_.y <= -0.6f) menuKey = static_cast<int>(engine::Key::Down);
  // A key is queued only when the direction changes. Returning to the middle stores -1, which lets
  // the same direction count again on the next push.
  if (menuKey != stickMenuKey_) {
    if (menuKey >= 0) queue_.PressKey(static_cast<engine::Key>(menuKey));
    stickMenuKey_ = menuKey;
  }
  if (!joystick_) return;
  const float length = glm::length(stick_);
  if (length >= stickDeadZone) {
    // A square corner can exceed full deflection: (1, 1) has length 1.41 and is scaled to about
    // (0.71, 0.71). Shorter pushes keep their strength.
    joystick_->SetExternalDirection(length > 1.0f ? stick_ / length : stick_);
    stickSteering_ = true;
  } else if (stickSteering_) {
    // Back in the middle: hand the joystick back to the fingers.
    joystick_->ClearExternalDirection();
    stickSteering_ = false;
  }
}

void SdlInputSource::Finger(int id, TouchPhase phase, engine::Vec2 position) {
  fingers_.Finger(id, phase, position);
}

void SdlInputSource::QueueTouch(const engine::Touch& touch) { fingers_.Queue(touch); }

int SdlInputSource::FingerId(SDL_FingerID sdlFinger, bool create) {
  for (const auto& f : sdlFingers_)
    if (f.first == sdlFinger) return f.second;
  // Real ids start at 1, so 0 is free to mean "not found" here and the mouse in Finger.
  if (!create) return 0;
  const int id = nextFinger_++;
  if (nextFinger_ > 1000000) nextFinger_ = 1;
  sdlFingers_.emplace_back(sdlFinger, id);
  return id;
}

void SdlInputSource::ReleaseAll() {
  fingers_.CancelAll();
  sdlFingers_.clear();
  mouseDown_ = false;
  const auto held = holds_.ReleaseAll();
  for (int s = 0; s < 2; ++s) {
    if (held[s] && areas_[s] && areaPressed_[s]) areas_[s]->Release();
    areaPressed_[s] = false;
  }
  for (size_t k = 0; k < engine::kKeyCount; ++k) queue_.SetKeyHeld(static_cast<engine::Key>(k), false);
  // This must be emptied together with holds_. A source left here would count as held already, and
  // SteerByAxis would not press its side again until the axis had first dropped back.
  axisHolds_.clear();
  stick_ = engine::Vec2(0.0f);
  if (joystick_ && stickSteering_) joystick_->ClearExternalDirection();
  stickSteering_ = false;
}

void SdlInputSource::Poll(engine::InputFrame& frame) {
  // Touches have to move into queue_ before it is polled, or they would reach the engine a frame
  // late.
  fingers_.MoveInto(queue_);
  queue_.Poll(frame);
  // The names pass to the frame by swap, and whatever strings the frame held before are then
  // cleared, so a name is reported in one frame only.
  frame.rawKeyDown.swap(rawKeyDown_);
  frame.rawButtonDown.swap(rawButtonDown_);
  rawKeyDown_.clear();
  rawButtonDown_.clear();
}

void SdlInputSource::AddPad(int deviceIndex) {
  if (!sdl::IsGameController(deviceIndex)) return;
  SDL_GameController* c = sdl::GameControllerOpen(deviceIndex);
  if (!c) {
    engine::LogError("Game controller {} could not be opened: {}", deviceIndex, sdl::GetError());
    return;
  }
  // The added event carries a device index, while later events name the pad by its instance id, so
  // the instance id is what gets stored.
  const SDL_JoystickID id = sdl::JoystickInstanceID(sdl::GameControllerGetJoystick(c));
  for (const Pad& p : pads_)
    if (p.id == id) {
      // Opening a controller that is already open adds a reference to it in SDL, and this close
      // gives that reference back.
      sdl::GameControllerClose(c);
      return;
    }
  pads_.push_back({c, id});
  engine::LogInfo("Game controller connected: {}",
                  sdl::GameControllerName(c) ? sdl::GameControllerName(c) : "?");
}

void SdlInputSource::RemovePad(SDL_JoystickID id) {
  for (auto it = pads_.begin(); it != pads_.end(); ++it) {
    if (it->id != id) continue;
    sdl::GameControllerClose(it->controller);
    // Erasing invalidates the iterator, so the loop must not go on after this; the return below
    // ends it.
    pads_.erase(it);
    // A pad pulled out mid-turn must not leave the plane turning.
    ReleaseAll();
    return;
  }
}

}  // namespace desktop
