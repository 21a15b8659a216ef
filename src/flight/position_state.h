// SPDX-License-Identifier: MIT
#pragma once
/// Slides the camera rig's follow offset between the menu view and the
/// in-game view.

#include "engine/behaviour.h"
#include "engine/math.h"
#include "engine/reference_visitor.h"

namespace engine {
class Transform;
}

namespace contrail {

class FollowTransform;

class PositionState : public engine::Behaviour {
 public:
  /// Marker of where the rig sits during play, for a plane at the origin.
  engine::Transform* activeStateTransform = nullptr;
  /// Fraction of the remaining offset change made per second.
  float interpolationSpeed = 1.0f;
  /// True heads for the in-game offset, false for the menu offset.
  bool _isActive = false;

  void Activate(bool isActive) { _isActive = isActive; }
  /// Puts the rig's offset at the menu view at once (a game's start, so the
  /// camera begins every game from the same place however short the menu).
  void SettleAtMenuView();

  void VisitReferences(engine::ReferenceVisitor& v) override {
    v(activeStateTransform);
    v(_followTransform);
  }

 protected:
  void OnStart() override;
  void OnFrame() override;

 private:
  engine::Vec3 _cachedStartPosition{0.0f};
  engine::Vec3 _activePositionOffset{0.0f};
  FollowTransform* _followTransform = nullptr;

  ENGINE_COMPONENT(PositionState)
};

}  // namespace contrail
