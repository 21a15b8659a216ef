// SPDX-License-Identifier: MIT
#include "flight/input_controller.h"

#include "engine/joystick.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "flight/movement.h"

namespace contrail {

InputController::InputController() {
  // Presses come from a few fingers at most: room for them up front keeps a
  // press from allocating during play.
  _inputQueue.reserve(8);
}

void InputController::OnCreate() {
  _movement = Object().GetComponent<Movement>();
  if (!_movement) engine::LogError("InputController on {} has no Movement beside it.", Object().Name());
}

// The queue is kept newest last as runs of presses of one side: a press adds
// to the last run or starts one, and a release, which lifts every press of
// its side, leaves only the other side's presses, one run at most. Both cost
// the same whatever the queue holds, so no run of script lines or touches
// slows with the square of its length.
void InputController::Press(ContorInput side) {
  if (_inputQueue.empty() || _inputQueue.back().side != side) _inputQueue.push_back({side, 0});
  ++_inputQueue.back().count;
  ++held_[static_cast<size_t>(side)];
}

void InputController::Release(ContorInput side) {
  // One release lifts every press of that side, whichever finger made it; a
  // side not held leaves the queue as it is.
  if (held_[static_cast<size_t>(side)] == 0) return;
  held_[static_cast<size_t>(side)] = 0;
  const ContorInput other = side == ContorInput::Left ? ContorInput::Right : ContorInput::Left;
  const size_t otherHeld = held_[static_cast<size_t>(other)];
  _inputQueue.clear();
  if (otherHeld > 0) _inputQueue.push_back({other, otherHeld});
}

void InputController::TurnLeftStarted() { Press(ContorInput::Left); }
void InputController::TurnLeftEnded() { Release(ContorInput::Left); }
void InputController::TurnRightStarted() { Press(ContorInput::Right); }
void InputController::TurnRightEnded() { Release(ContorInput::Right); }

float InputController::AreaSteering(float dt) const {
  if (_inputQueue.empty()) return 0.0f;
  const float sign = _inputQueue.back().side == ContorInput::Left ? -1.0f : 1.0f;
  return dt * ConstTimeTurnMult * TurnResponsiveness * sign;
}

float InputController::JoystickSteering(float dt) {
  if (!joystick) {
    if (!reportedMissingJoystick) engine::LogError("InputController on {} has no joystick.", Object().Name());
    reportedMissingJoystick = true;
    direction = engine::Vec3(0.0f);
    return 0.0f;
  }
  const engine::Vec2 stick = joystick->Direction();
  // Screen right is world +x and screen up is world +z.
  direction = engine::Vec3(stick.x, 0.0f, stick.y);
  const engine::Transform* body = _movement->GetDrivableTransform();
  if (!body) return 0.0f;
  const float angle = engine::Angle(body->Forward(), direction);
  // Straight behind has no side: it turns right.
  const float sign = glm::dot(body->Right(), direction) >= 0.0f ? 1.0f : -1.0f;
  return sign * dt * ConstTimeTurnMult * (angle / 180.0f * TurnResponsiveness);
}

void InputController::OnPhysicsStep() {
  if (!_movement) return;
  const float dt = engine::Runtime::Get().GetTime().deltaTime;
  const float steering = _isControlledWithJoystick ? JoystickSteering(dt) : AreaSteering(dt);
  _movement->HandleInput(1.0f, steering);
}

}  // namespace contrail
