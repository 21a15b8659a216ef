// SPDX-License-Identifier: MIT
#include "flight/single_joystick_touch_controller.h"

#include "engine/image.h"
#include "engine/joystick.h"
#include "engine/log.h"
#include "engine/rect_transform.h"
#include "engine/runtime.h"
#include "engine/scene_object.h"

namespace contrail {

void SingleJoystickTouchController::OnStart() {
  singleJoystick = singleJoystickBackgroundImage
                       ? singleJoystickBackgroundImage->Object().GetComponent<engine::Joystick>()
                       : nullptr;
  if (!singleJoystick) {
    engine::LogError("There is no joystick attached to this script.");
    return;
  }
  singleJoystickBackgroundImage->SetEnabled(singleJoyStickAlwaysVisible);
  const auto& children = singleJoystick->Object().Children();
  engine::Image* handle = children.empty() ? nullptr : children.front()->GetComponent<engine::Image>();
  if (!handle) {
    engine::LogError("There is no joystick handle (knob) attached to this script.");
    return;
  }
  singleJoystickHandleImage = handle;
  singleJoystickHandleImage->SetEnabled(singleJoyStickAlwaysVisible);
}

void SingleJoystickTouchController::SetVisible(bool visible) {
  if (singleJoystickBackgroundImage) singleJoystickBackgroundImage->SetEnabled(visible);
  if (singleJoystickHandleImage) singleJoystickHandleImage->SetEnabled(visible);
}

void SingleJoystickTouchController::EnableInput(bool isEnabled) {
  IsEnabled = isEnabled;
  // Switching off hides nothing yet: the next physics step does.
  if (isEnabled) SetVisible(singleJoyStickAlwaysVisible);
}

void SingleJoystickTouchController::OnPhysicsStep() {
  if (!IsEnabled) {
    SetVisible(false);
    return;
  }
  ReadTouches();
}

void SingleJoystickTouchController::OnFrame() {
  // Frames shorter than the physics step sometimes run no step at all; their
  // touches are read here so that no press or lift is missed.
  if (IsEnabled) ReadTouches();
}

void SingleJoystickTouchController::ReadTouches() {
  const uint64_t frame = engine::Runtime::Get().GetTime().frameCount;
  if (touchesReadFrame == frame) return;
  touchesReadFrame = frame;
  for (const engine::Touch& touch : engine::Runtime::Get().GetInput().Touches()) {
    if (touch.phase == engine::TouchPhase::Began) {
      singleSideFingerID = touch.fingerId;
      OnTouch(touch.position);
    } else if (touch.phase == engine::TouchPhase::Ended && touch.fingerId == singleSideFingerID) {
      SetVisible(singleJoyStickAlwaysVisible);
    }
  }
}

void SingleJoystickTouchController::OnTouch(engine::Vec2 position) {
  if (!singleJoystickBackgroundImage) return;
  auto* base = singleJoystickBackgroundImage->Object().GetComponent<engine::RectTransform>();
  if (!base) {
    engine::LogError("The joystick base {} has no layout rectangle.",
                     singleJoystickBackgroundImage->Object().Name());
    return;
  }
  const engine::Input& input = engine::Runtime::Get().GetInput();
  const engine::Rect rect = base->ScreenRect();
  const float w = rect.width;
  const float h = rect.height;
  // The base's bottom-right corner, centring it under the finger and keeping
  // it whole on the screen.
  const float x = engine::Clamp(position.x + w / 2, w, input.ScreenWidth());
  const float y = engine::Clamp(position.y - h / 2, 0.0f, input.ScreenHeight() - h);
  // The corner moved to the base's own reference point, wherever the layout put it.
  base->SetScreenPosition(engine::Vec2(x - (1.0f - base->pivot.x) * w, y + base->pivot.y * h));
  singleJoystickBackgroundImage->SetEnabled(true);
  if (singleJoystickHandleImage) singleJoystickHandleImage->SetEnabled(true);
}

void SingleJoystickTouchController::SimulateTouch(const engine::Touch& touch) {
  singleSideFingerID = touch.fingerId;
  OnTouch(touch.position);
}

}  // namespace contrail
