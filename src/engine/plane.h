// SPDX-License-Identifier: MIT
#pragma once
/// An infinite plane in world space, given by a unit normal and the signed
/// distance of the origin from it; points on the normal's side are in front.

#include "engine/math.h"

namespace engine {

struct Plane {
  /// Unit normal; the plane is the set of points p with dot(normal, p) + distance = 0.
  Vec3 normal{0.0f, 1.0f, 0.0f};
  float distance = 0.0f;

  Plane() = default;
  Plane(const Vec3& n, float d) : normal(n), distance(d) {}
  /// The plane through `point` facing `n` (normalised here).
  Plane(const Vec3& n, const Vec3& point) : normal(glm::normalize(n)), distance(-glm::dot(normal, point)) {}

  /// Positive in front of the plane, negative behind it, in world units.
  float GetDistanceToPoint(const Vec3& p) const { return glm::dot(normal, p) + distance; }
  bool GetSide(const Vec3& p) const { return GetDistanceToPoint(p) > 0.0f; }
};

}  // namespace engine
