// SPDX-License-Identifier: MIT
#pragma once
/// What a steering source drives: a flight engine that takes an acceleration
/// and a steering value once per physics step.

namespace engine {
class Transform;
}

namespace contrail {

class Movement {
 public:
  virtual ~Movement() = default;

  /// The transform of the body being driven; null when the engine has no body.
  virtual engine::Transform* GetDrivableTransform() = 0;
  /// This step's acceleration and steering value.
  virtual void HandleInput(float acceleration, float steering) = 0;
  /// Switches the engine on or off.
  virtual void SetActive(bool IsActive) = 0;
};

}  // namespace contrail
