// SPDX-License-Identifier: MIT
#pragma once
/// A body the game moves itself (kinematically): moves and turns land on the
/// object's transform at once, and its colliders follow at the next physics
/// step.

#include "engine/component.h"
#include "engine/math.h"

namespace engine {

class Rigidbody final : public Component {
 public:
  /// There is no simulated motion: every body is moved by the game, and this
  /// flag is kept for the designer data that sets it.
  bool isKinematic = true;

  /// World position and rotation of the body (its object's transform).
  Vec3 Position() const;
  Quat Rotation() const;

  void MovePosition(const Vec3& position);
  void MoveRotation(const Quat& rotation);

  ENGINE_COMPONENT(Rigidbody)
};

}  // namespace engine
