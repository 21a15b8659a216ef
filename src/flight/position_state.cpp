// SPDX-License-Identifier: MIT
#include "flight/position_state.h"

#include "engine/log.h"
#include "engine/runtime.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "flight/follow_transform.h"

namespace contrail {

// Captures two rig offsets at start, then each frame eases the offset held by the neighbouring
// FollowTransform toward the chosen one. It never moves the rig itself: FollowTransform applies
// the offset on its physics steps.
void PositionState::OnStart() {
  _cachedStartPosition = GetTransform().Position();
  if (activeStateTransform) {
    // Stored as a difference: a rig at (0, 5, -10) with its marker at (0, 3, -6) gives (0, -2, 4).
    _activePositionOffset = activeStateTransform->Position() - _cachedStartPosition;
  } else {
    // No marker: the in-game view is the menu view.
    _activePositionOffset = engine::Vec3(0.0f);
    engine::LogError("PositionState on {} has no active state marker.", Object().Name());
  }
  _followTransform = Object().GetComponent<FollowTransform>();
  if (!_followTransform)
    engine::LogError("PositionState on {} has no FollowTransform beside it.", Object().Name());
}

void PositionState::SettleAtMenuView() {
  // Before the start hook runs, the cached position is still zero and would be the wrong offset.
  if (_followTransform && HasStarted()) _followTransform->SetStartPosition(_cachedStartPosition);
}

void PositionState::OnFrame() {
  if (!_followTransform) return;
  const engine::Vec3 wanted = _isActive ? _cachedStartPosition + _activePositionOffset : _cachedStartPosition;
  const float dt = engine::Runtime::Get().GetTime().deltaTime;
  _followTransform->SetStartPosition(
      engine::Lerp(_followTransform->StartPosition(), wanted, dt * interpolationSpeed));
}

}  // namespace contrail
