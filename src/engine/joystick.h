// SPDX-License-Identifier: MIT
#pragma once
/// The on-screen joystick: a base and a handle; a finger dragged from the base
/// pushes the handle and gives a direction in screen axes (x right, y up) of
/// length at most 1. A script may set the direction instead.

#include <optional>

#include "engine/behaviour.h"
#include "engine/math.h"
#include "engine/reference_visitor.h"

namespace engine {

class RectTransform;
class Scene;

/// Sits on the base object (with a RectTransform and usually an Image); the
/// handle is the RectTransform of a child, the first child's by default.
class Joystick : public Behaviour {
 public:
  /// How far the handle travels, as a fraction of the base's half-size.
  float handleRange = 1.0f;
  /// Directions shorter than this count as centred.
  float deadZone = 0.0f;
  /// The base's layout rectangle; null uses the one on this object.
  RectTransform* baseRect = nullptr;
  /// The handle's layout rectangle; null uses the first child's. It is moved
  /// by its anchoredPosition, so anchor it at the base's centre.
  RectTransform* handleRect = nullptr;

  /// The direction the player points, length 0 … 1; the script's direction
  /// while one is set.
  Vec2 Direction() const { return external_ ? *external_ : direction_; }
  float Horizontal() const { return Direction().x; }
  float Vertical() const { return Direction().y; }

  /// From now on the joystick reports `direction` (clamped to length 1),
  /// whatever the fingers do; (0, 0) centres it.
  void SetExternalDirection(Vec2 direction);
  void ClearExternalDirection() { external_.reset(); }
  bool HasExternalDirection() const { return external_.has_value(); }

  /// The finger at `screenPoint` (pixels) drags the handle.
  void OnDrag(Vec2 screenPoint);
  /// The finger let go: the handle goes back to the centre.
  void OnRelease();
  bool IsDragged() const { return dragged_; }

  RectTransform* BaseRect() const;
  RectTransform* HandleRect() const;

  void VisitReferences(ReferenceVisitor& v) override {
    v(baseRect);
    v(handleRect);
  }

 protected:
  void OnEnable() override;
  void OnDisable() override { OnRelease(); }

 private:
  void PlaceHandle(Vec2 direction);

  Vec2 direction_{0.0f};
  std::optional<Vec2> external_;
  /// Where the handle goes once the joystick is in play again.
  std::optional<Vec2> handleDue_;
  bool dragged_ = false;

  ENGINE_COMPONENT(Joystick)
};

/// The first joystick of the scene's live objects, active or not; null if none.
Joystick* FindJoystick(const Scene& scene);

}  // namespace engine
