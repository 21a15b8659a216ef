// SPDX-License-Identifier: MIT
#pragma once
/// Turns the player's touch areas or joystick into the plane engine's
/// steering value, once per physics step.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/behaviour.h"
#include "engine/math.h"
#include "engine/reference_visitor.h"

namespace engine {
class Joystick;
}

namespace contrail {

class Movement;

/// Sits on the plane next to its engine. In the area mode the side pressed
/// last steers at a constant rate; in the joystick mode the plane turns toward
/// the stick's world direction, faster the further its heading is from it.
class InputController : public engine::Behaviour {
 public:
  enum class ContorInput : int32_t { Right = 0, Left = 1 };

  float TurnResponsiveness = 2.0f;
  float ConstTimeTurnMult = 3.0f;
  /// The on-screen joystick widget read in the joystick mode.
  engine::Joystick* joystick = nullptr;

  InputController();

  /// True steers with the joystick, false with the two touch areas.
  bool IsControlledWithJoystick() const { return _isControlledWithJoystick; }
  void SetIsControlledWithJoystick(bool value) { _isControlledWithJoystick = value; }

  // Bound by the scene to the press and release of the two touch areas.
  void TurnLeftStarted();
  void TurnLeftEnded();
  void TurnRightStarted();
  void TurnRightEnded();

  /// Presses of one side in a row, in the queue of sides held.
  struct PressRun {
    ContorInput side;
    size_t count;
  };
  /// Sides held now, the most recent press last, as runs of presses.
  const std::vector<PressRun>& InputQueue() const { return _inputQueue; }
  /// The side the physics steps steer to: -1 left, 1 right, 0 none.
  int SteeringSide() const {
    if (_inputQueue.empty()) return 0;
    return _inputQueue.back().side == ContorInput::Left ? -1 : 1;
  }
  /// Holds exactly `side` (a replay re-simulating what a game's steps read).
  void SetSteeringSide(int side) {
    _inputQueue.clear();
    held_ = {};
    if (side == 0) return;
    const ContorInput held = side < 0 ? ContorInput::Left : ContorInput::Right;
    _inputQueue.push_back({held, 1});
    held_[static_cast<size_t>(held)] = 1;
  }
  /// The stick's direction in world axes at the last joystick step.
  const engine::Vec3& Direction() const { return direction; }

  // `_movement` is found afresh by every clone's creation hook.
  void VisitReferences(engine::ReferenceVisitor& v) override { v(joystick); }

 protected:
  void OnCreate() override;
  void OnPhysicsStep() override;

 private:
  float AreaSteering(float dt) const;
  float JoystickSteering(float dt);
  void Press(ContorInput side);
  void Release(ContorInput side);

  Movement* _movement = nullptr;
  bool _isControlledWithJoystick = true;
  std::vector<PressRun> _inputQueue;
  /// Presses of each side (by its value) in the queue.
  std::array<size_t, 2> held_{};
  engine::Vec3 direction{0.0f};
  bool reportedMissingJoystick = false;

  ENGINE_COMPONENT(InputController)
};

}  // namespace contrail
