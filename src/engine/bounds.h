// SPDX-License-Identifier: MIT
#pragma once
/// An axis-aligned box in world space, given by centre and half-size.

#include "engine/math.h"

namespace engine {

// Keeps only centre and half-size and works out the corners on each call, so the tests and
// Encapsulate start from Min and Max.
struct Bounds {
  Vec3 center{0.0f};
  Vec3 extents{0.0f};

  Bounds() = default;
  Bounds(const Vec3& c, const Vec3& size) : center(c), extents(size * 0.5f) {}

  Vec3 Size() const { return extents * 2.0f; }
  Vec3 Min() const { return center - extents; }
  Vec3 Max() const { return center + extents; }
  bool Contains(const Vec3& p) const {
    const Vec3 lo = Min(), hi = Max();
    return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
  }
  // Touching counts: boxes spanning 0 to 1 and 1 to 2 on an axis overlap there.
  bool Intersects(const Bounds& o) const {
    const Vec3 a0 = Min(), a1 = Max(), b0 = o.Min(), b1 = o.Max();
    return a0.x <= b1.x && a1.x >= b0.x && a0.y <= b1.y && a1.y >= b0.y && a0.z <= b1.z && a1.z >= b0.z;
  }
  // The old box stays covered: a default box, a point at the origin, grown by (2, 0, 0) gets
  // centre and extents (1, 0, 0).
  void Encapsulate(const Vec3& p) {
    const Vec3 lo = glm::min(Min(), p), hi = glm::max(Max(), p);
    center = (lo + hi) * 0.5f;
    extents = (hi - lo) * 0.5f;
  }
};

}  // namespace engine
