// SPDX-License-Identifier: MIT
#pragma once
/// Places the on-screen joystick where a finger comes down, and shows or hides
/// it with that finger and with the game's input switch.

#include <cstdint>

#include "engine/behaviour.h"
#include "engine/input.h"
#include "engine/math.h"
#include "engine/reference_visitor.h"

namespace engine {
class Image;
class Joystick;
}  // namespace engine

namespace contrail {

/// The joystick is shown from a touch's beginning until the finger that
/// placed it lifts (or always, with `singleJoyStickAlwaysVisible`), and kept
/// hidden while input is disabled.
class SingleJoystickTouchController : public engine::Behaviour {
 public:
  /// The joystick's base; the widget sits on it and its first child is the handle.
  engine::Image* singleJoystickBackgroundImage = nullptr;
  bool singleJoyStickAlwaysVisible = false;
  /// Whether the joystick reacts to touches.
  bool IsEnabled = true;

  void EnableInput(bool isEnabled);
  /// Centres the base under `position` (screen pixels, origin bottom left),
  /// kept whole on the screen, and shows it.
  void OnTouch(engine::Vec2 position);
  /// Places the joystick for `touch` whatever its phase, taking its finger.
  void SimulateTouch(const engine::Touch& touch);

  int32_t FingerId() const { return singleSideFingerID; }
  engine::Joystick* SingleJoystick() const { return singleJoystick; }
  engine::Image* HandleImage() const { return singleJoystickHandleImage; }

  void VisitReferences(engine::ReferenceVisitor& v) override {
    v(singleJoystickBackgroundImage);
    v(singleJoystickHandleImage);
    v(singleJoystick);
  }

 protected:
  void OnStart() override;
  void OnPhysicsStep() override;
  void OnFrame() override;

 private:
  void SetVisible(bool visible);
  void ReadTouches();

  engine::Image* singleJoystickHandleImage = nullptr;
  engine::Joystick* singleJoystick = nullptr;
  int32_t singleSideFingerID = 0;
  /// Frame whose touches were read: a frame's touches count once, whether the
  /// frame runs several physics steps or none.
  uint64_t touchesReadFrame = 0;

  ENGINE_COMPONENT(SingleJoystickTouchController)
};

}  // namespace contrail
