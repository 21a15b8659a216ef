// SPDX-License-Identifier: MIT
#pragma once
/// Keeps an object (the camera rig, a missile pointer) at a fixed offset from
/// a target, either glued to it or trailing it smoothly.

#include "engine/behaviour.h"
#include "engine/math.h"
#include "engine/reference_visitor.h"

namespace engine {
class Transform;
}

namespace contrail {

class FollowTransform : public engine::Behaviour {
 public:
  engine::Transform* targetTransform = nullptr;
  /// Fraction of the gap closed per second of physics time.
  float followSpeed = 1.0f;
  /// Sit exactly at the goal on every physics step.
  bool isAttached = false;

  /// The offset from the target; taken from the own world position at start,
  /// which equals the offset while the target starts at the origin.
  engine::Vec3 StartPosition() const { return startPosition; }
  void SetStartPosition(const engine::Vec3& value) { startPosition = value; }

  /// Jumps to the goal at once (after the target was moved back to the origin).
  void Snap();
  /// Where the follow heads: the offset plus the target's position.
  engine::Vec3 Goal() const;

  void VisitReferences(engine::ReferenceVisitor& v) override { v(targetTransform); }

 protected:
  void OnStart() override;
  void OnPhysicsStep() override;

 private:
  engine::Vec3 startPosition{0.0f};

  ENGINE_COMPONENT(FollowTransform)
};

}  // namespace contrail
