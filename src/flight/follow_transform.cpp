// SPDX-License-Identifier: MIT
#include "flight/follow_transform.h"

#include "engine/log.h"
#include "engine/runtime.h"
#include "engine/scene_object.h"
#include "engine/transform.h"

namespace contrail {

// Keeps the object at an offset from its target, the offset being its own world position at start.
// Each physics step either jumps to the goal or covers part of the way; without a target the step
// leaves the object where it is.
void FollowTransform::OnStart() {
  startPosition = GetTransform().Position();
  if (!targetTransform) engine::LogError("FollowTransform on {} has no target to follow.", Object().Name());
}

engine::Vec3 FollowTransform::Goal() const {
  // Without a target the rig holds its offset from the origin.
  return targetTransform ? startPosition + targetTransform->Position() : startPosition;
}

void FollowTransform::Snap() { GetTransform().SetPosition(Goal()); }

void FollowTransform::OnPhysicsStep() {
  if (!targetTransform) return;
  if (isAttached) {
    Snap();
    return;
  }
  const float dt = engine::Runtime::Get().GetTime().deltaTime;
  engine::Transform& t = GetTransform();
  // With followSpeed 1 and a step of 0.02 s, 2% of the remaining gap closes, so a moving target is
  // trailed.
  t.SetPosition(engine::Lerp(t.Position(), Goal(), dt * followSpeed));
}

}  // namespace contrail
