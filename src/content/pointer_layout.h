// SPDX-License-Identifier: MIT
#pragma once
/// Where the missile pointers are drawn: at the edge of the screen, in the
/// direction of their missile from the plane, so they never crowd the plane
/// or lie on its path; pointers that would overlap fan out along the edge.
/// Each badge keeps a steady size on the screen, a little larger for a near
/// missile, and points at its missile from where it sits. Presentation
/// only: it moves the badges (children of the pointers), never a pointer.

#include <cstddef>

#include "engine/behaviour.h"
#include "engine/math.h"
#include "engine/reference_visitor.h"

namespace engine {
class Camera;
class Transform;
}  // namespace engine

namespace contrail {
class EnemyDetector;
}

namespace contrail::content {

/// A screen rectangle in pixels, origin bottom left.
struct EdgeFrame {
  float left = 0.0f, bottom = 0.0f, right = 0.0f, top = 0.0f;

  float Perimeter() const { return 2.0f * ((right - left) + (top - bottom)); }
  /// Where the ray from `from` (inside the frame) along `direction` leaves it;
  /// `from` itself for no direction.
  engine::Vec2 Exit(engine::Vec2 from, engine::Vec2 direction) const;
  /// The distance along the edge, counter-clockwise from the bottom-left
  /// corner, of a point on the edge, and back.
  float Around(engine::Vec2 onEdge) const;
  engine::Vec2 At(float around) const;
};

/// Spreads points on a loop of length `loop` (their places in `around`, any
/// order) so that neighbours lie at least `gap` apart where there is room:
/// each crowded group is spaced out about its middle, and points already
/// apart stay where they are. `order` is scratch room of `count` entries.
void FanOut(float* around, size_t* order, size_t count, float loop, float gap);

class PointerLayout : public engine::Behaviour {
 public:
  static constexpr bool kPresentationOnly = true;
  /// The most pointers laid out (more are left where they are).
  static constexpr size_t kMaxPointers = 16;

  const EnemyDetector* detector = nullptr;
  engine::Camera* camera = nullptr;
  /// The badge's child name in a pointer.
  const char* badgeName = "Arrow";
  /// Height of the badge in screen heights, for a far and a near missile.
  float farSize = 0.042f, nearSize = 0.052f;
  /// Missile distances over which the badge grows from farSize to nearSize.
  float nearDistance = 18.0f, farDistance = 45.0f;
  /// The badge mesh's own length along its arrow, in world units at scale 1.
  float meshLength = 2.6f;
  /// Height above the plane the badges lie at (clear of clouds).
  float lift = 6.0f;
  /// How far in from the screen's sides, top and bottom the badges sit, in
  /// screen widths and heights: clear of the score, the coins and the banner.
  float side = 0.07f, topMargin = 0.22f, bottomMargin = 0.12f;

  /// The frame the badges sit on, for a screen of `width` × `height` pixels.
  EdgeFrame FrameFor(float width, float height) const;

  void VisitReferences(engine::ReferenceVisitor& v) override {
    v(detector);
    v(camera);
  }

 protected:
  /// After every frame hook, so the pointers have followed and turned.
  void OnGui() override;

 private:
  float around_[kMaxPointers] = {};
  size_t order_[kMaxPointers] = {};

  ENGINE_COMPONENT(PointerLayout)
};

}  // namespace contrail::content
