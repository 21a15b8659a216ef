// SPDX-License-Identifier: MIT
#pragma once
/// The flight law of everything that flies (the plane and every missile):
/// a forward speed that follows a torque curve, a yaw rate proportional to the
/// steering value, and an optional model banked into the turn.

#include "engine/animation_curve.h"
#include "engine/behaviour.h"
#include "engine/math.h"
#include "engine/reference_visitor.h"
#include "flight/movement.h"

namespace engine {
class Rigidbody;
class SceneObject;
class Transform;
}  // namespace engine

namespace contrail {

/// The steering source hands in acceleration and steering once per physics
/// step; the engine's own physics step then moves and turns the body
/// kinematically. An engine whose start check failed stays unconfigured and
/// ignores both.
class Engine : public engine::Behaviour, public Movement {
 public:
  /// The driven body; it carries the rigid body that is moved. Required.
  engine::SceneObject* drivable = nullptr;
  /// Torque factor by speed normalised to the maximum (0 … 1).
  engine::AnimationCurve torqueCurve;
  /// x: minimum speed, y: maximum speed; y must exceed x.
  engine::Vec2 speedRange{0.0f, 0.0f};
  /// x: degrees of yaw per second per unit of steering value.
  engine::Vec2 steeringRange{0.0f, 0.0f};
  /// When false the speed stays within 0 … maximum.
  bool ReverseMoveEnabled = false;
  /// Optional visual model that banks into the turn (only drawn: a headless
  /// run leaves it as it was built).
  engine::SceneObject* rotatableObject = nullptr;
  /// Per second: how fast the bank eases toward its target and back to level.
  float rotationDeltaSpeed = 3.0f;
  /// Bank degrees per unit of steering value.
  float rotationInputMult = 2.0f;

  engine::Transform* GetDrivableTransform() override;
  void HandleInput(float acceleration, float desiredAngle) override;
  void SetActive(bool isActive) override;
  /// Forgets the flight so far: no bank, no turn, and `forwardSpeed`.
  void ResetMotion(float forwardSpeed);
  /// The forward speed the engine settles at under full acceleration and no
  /// steering, worked out step by step as the physics steps would reach it.
  float CruisingSpeed() const;

  /// x: the steering value last handed in, y: 0, z: the forward speed.
  const engine::Vec3& Speed() const { return speed; }
  /// The model's current bank (roll) angle in degrees.
  float Bank() const { return _currentRotationDelta.x; }
  bool IsActive() const { return isActive; }
  /// True once the start hook accepted the designer data.
  bool IsConfigured() const { return configured; }

  void VisitReferences(engine::ReferenceVisitor& v) override {
    v(drivable);
    v(rotatableObject);
    v(rb);
  }

 protected:
  void OnStart() override;
  void OnPhysicsStep() override;

 private:
  engine::Vec3 speed{0.0f};
  engine::Rigidbody* rb = nullptr;
  bool isActive = true;
  bool configured = false;
  float startRotationDeltaY = 0.0f;
  /// The model is shown (the runtime presents media).
  bool banksModel = false;
  engine::Vec3 _currentRotationDelta{0.0f};
  float spRange = 0.0f;

  ENGINE_COMPONENT(Engine)
};

}  // namespace contrail
