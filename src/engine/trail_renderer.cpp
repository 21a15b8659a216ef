// SPDX-License-Identifier: MIT
#include "engine/trail_renderer.h"

#include "engine/drawn_poses.h"
#include "engine/runtime.h"
#include "engine/scene.h"
#include "engine/scene_object.h"
#include "engine/transform.h"

namespace engine {

TrailRenderer::TrailRenderer() : ring_(kCapacity) {}

void TrailRenderer::Record(Vec3 position, double now) {
  if (count_ > 0) {
    const Point& last = ring_[static_cast<size_t>(head_)];
    const Vec3 d = position - last.position;
    if (glm::dot(d, d) < minVertexDistance * minVertexDistance) return;
  }
  head_ = (head_ + 1) % kCapacity;
  ring_[static_cast<size_t>(head_)] = Point{position, now};
  if (count_ < kCapacity) ++count_;
}

void TrailRenderer::CollectPoints(double now, std::vector<Point>& out) const {
  out.clear();
  for (int k = 0; k < count_; ++k) {
    // Adding kCapacity keeps the index from going negative: with head_ at 2 and k at 5 it is slot
    // 45.
    const Point& p = ring_[static_cast<size_t>((head_ - k + kCapacity) % kCapacity)];
    if (now - p.time >= lifetime) break;  // older points are older still
    out.push_back(p);
  }
}

void TrailRenderer::OnEnable() { Clear(); }

void TrailRenderer::OnDisable() { Clear(); }

void TrailRenderer::OnFrame() {
  // Never called in a headless run (presentation only): nothing to remember there.
  // Where the body is drawn, so the ribbon is as smooth as its motion.
  const Scene& scene = Object().GetScene();
  Record(DrawnPoses::DrawnWorldPosition(GetTransform(), scene.PhysicsStepCount(), scene.StepFraction()),
         scene.GetRuntime().GetTime().time);
}

}  // namespace engine
