// SPDX-License-Identifier: MIT
#pragma once
/// A fading ribbon behind a moving object: the object's recent positions,
/// kept in a ring of fixed size, which the renderer draws as a band that
/// faces the camera, narrowing and fading with each point's age.

#include <cstdint>
#include <vector>

#include "engine/behaviour.h"
#include "engine/math.h"

namespace engine {

/// Presentation only: it reads the clock and its object's position, and
/// changes nothing else. The ring is made at its full size when the component
/// is made (a clone copies it), so recording never allocates. Deactivating the
/// object (a pooled object going back to its pool) forgets every point, and
/// so does activating it again, so a reused object never draws a streak from
/// where it was before.
class TrailRenderer : public Behaviour {
 public:
  /// Only drawn: a scene that shows nothing never ticks it.
  static constexpr bool kPresentationOnly = true;

  struct Point {
    Vec3 position{0.0f};
    double time = 0.0;  // game-loop time when it was recorded
  };

  static constexpr int kCapacity = 48;

  /// Seconds a point stays in the trail.
  float lifetime = 0.8f;
  /// A new point is kept once the object has moved this far from the last one.
  float minVertexDistance = 0.35f;
  /// Full width at the object and at the trail's end, world units.
  float startWidth = 0.25f;
  float endWidth = 0.05f;
  /// Colour at the object and at the end (alpha fades it).
  Vec4 startColor{1.0f, 1.0f, 1.0f, 0.8f};
  Vec4 endColor{1.0f, 1.0f, 1.0f, 0.0f};

  TrailRenderer();

  /// Points still alive at `now`, newest first, into `out` (at most
  /// kCapacity; `out` keeps its capacity).
  void CollectPoints(double now, std::vector<Point>& out) const;
  /// How many points the ring holds, dead or alive.
  int PointCount() const { return count_; }
  /// Forgets every point.
  void Clear() { count_ = 0; }
  /// Records the object's position now if it has moved far enough (the frame
  /// hook does this each frame, when something shows the pictures).
  void Record(Vec3 position, double now);

  ENGINE_COMPONENT(TrailRenderer)

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnFrame() override;

 private:
  std::vector<Point> ring_;  // kCapacity slots, the newest at head_
  int head_ = -1;
  int count_ = 0;
};

}  // namespace engine
