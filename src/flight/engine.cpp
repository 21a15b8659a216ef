// SPDX-License-Identifier: MIT
#include "flight/engine.h"

#include <stdexcept>

#include "engine/rigidbody.h"
#include "engine/runtime.h"
#include "engine/scene.h"
#include "engine/scene_object.h"
#include "engine/transform.h"

namespace contrail {

// Drives a body forward along a torque curve and steers it. HandleInput turns acceleration and
// angle into the stored `speed`, and OnPhysicsStep uses that to move and turn the body, then tilts
// the visible model. OnStart must succeed first: until it sets `configured`, both do nothing and
// CruisingSpeed returns zero. `speed` is no plain velocity: z is forward speed, while x carries
// the steering angle.
void Engine::OnStart() {
  if (!drivable) throw std::runtime_error("Drivable is null!");
  spRange = speedRange.y - speedRange.x;
  if (spRange <= 0.0f) throw std::runtime_error("Invalid speed range!");
  rb = drivable->GetComponent<engine::Rigidbody>();
  if (rotatableObject) startRotationDeltaY = rotatableObject->GetTransform().EulerAnglesWorld().y;
  // Without media the tilt is still computed but never applied to the model.
  banksModel = rotatableObject && Object().GetScene().GetRuntime().GetOptions().presentsMedia;
  configured = true;
}

engine::Transform* Engine::GetDrivableTransform() { return drivable ? &drivable->GetTransform() : nullptr; }

void Engine::SetActive(bool active) {
  isActive = active;
  // Switched off, the engine forgets its speed: back on, it climbs the curve again.
  if (!active) speed = engine::Vec3(0.0f);
}

void Engine::ResetMotion(float forwardSpeed) {
  // Zeroing x also drops the last steering angle, so the body flies straight until new input
  // comes.
  speed = engine::Vec3(0.0f, 0.0f, forwardSpeed);
  _currentRotationDelta = engine::Vec3(0.0f);
}

float Engine::CruisingSpeed() const {
  if (!configured) return 0.0f;
  const float dt = engine::Runtime::Get().GetTime().fixedDeltaTime;
  const float maxSpeed = speedRange.y;
  // Repeats HandleInput's climb from rest at full acceleration, on a local value, so the engine's
  // own speed is untouched. At a step of 0.02, a thousand rounds make twenty seconds.
  float v = 0.0f;
  // Twenty seconds of steps: the lerp has long stopped moving by then.
  for (int i = 0; i < 1000; ++i) {
    const float n = maxSpeed > 0.0f ? engine::Clamp(v, 0.0f, maxSpeed) / maxSpeed : 0.0f;
    const float target = speedRange.x + torqueCurve.Evaluate(n) * spRange;
    v = engine::Lerp(v, target, dt);
    if (!ReverseMoveEnabled) v = engine::Clamp(v, 0.0f, maxSpeed);
  }
  return v;
}

void Engine::HandleInput(float acceleration, float desiredAngle) {
  if (!isActive || !configured) return;
  const float dt = engine::Runtime::Get().GetTime().deltaTime;
  const float maxSpeed = speedRange.y;
  // A maximum of zero or below would divide by zero; such a curve is read at its start.
  const float n = maxSpeed > 0.0f ? engine::Clamp(speed.z, 0.0f, maxSpeed) / maxSpeed : 0.0f;
  const float torque = torqueCurve.Evaluate(n);
  // With a range of 5 to 15, torque 0.5 and full acceleration, the target is 10; zero acceleration
  // still aims for 5, not a stop. From rest, a step of 0.02 then reaches 0.2.
  const float target = speedRange.x + torque * spRange * acceleration;
  float v = engine::Lerp(speed.z, target, dt);
  if (!ReverseMoveEnabled) v = engine::Clamp(v, 0.0f, maxSpeed);
  speed = engine::Vec3(desiredAngle, 0.0f, v);
  // With no steering the tilt is left alone here, and the decay in OnPhysicsStep brings it back to
  // level.
  if (desiredAngle != 0.0f) {
    _currentRotationDelta.x =
        engine::Lerp(_currentRotationDelta.x, desiredAngle * rotationInputMult, dt * rotationDeltaSpeed);
  }
}

void Engine::OnPhysicsStep() {
  if (!isActive || !configured) return;
  const float dt = engine::Runtime::Get().GetTime().deltaTime;
  _currentRotationDelta = engine::Lerp(_currentRotationDelta, engine::Vec3(0.0f), dt * rotationDeltaSpeed);

  engine::Transform& body = drivable->GetTransform();
  const engine::Vec3 p = body.Position();
  // Blending by `dt` toward a point one second ahead moves the body speed times `dt`: 10 units per
  // second over 0.02 gives 0.2.
  const engine::Vec3 next = engine::Lerp(p, p + body.Forward() * speed.z, dt);
  // Multiplying on the right turns about the body's own up axis, so a tilted body steers in its
  // tilted plane.
  const engine::Quat turned = glm::normalize(
      body.Rotation() * engine::AngleAxis(speed.x * steeringRange.x * dt, engine::Vec3(0, 1, 0)));
  if (rb) {
    rb->MovePosition(next);
    rb->MoveRotation(turned);
  } else {
    // A body without a rigid body still flies; it just has nothing to collide with.
    body.SetPosition(next);
    body.SetRotation(turned);
  }

  if (banksModel) {
    const float yaw = engine::EulerYaw(body.Rotation()) + startRotationDeltaY;
    rotatableObject->GetTransform().SetRotation(engine::EulerYawRoll(yaw, _currentRotationDelta.x));
  }
}

}  // namespace contrail
