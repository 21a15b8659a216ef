// SPDX-License-Identifier: MIT
#include "engine/animation_curve.h"

#include <algorithm>
#include <cmath>

namespace engine {

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
  // Equal times would divide by zero in the slope below, so one key with the later value stands
  // for the line.
  if (t0 == t1) return AnimationCurve({Keyframe(t0, v1)});
  const float slope = (v1 - v0) / (t1 - t0);
  return AnimationCurve({Keyframe(t0, v0, slope, slope), Keyframe(t1, v1, slope, slope)});
}

AnimationCurve AnimationCurve::Constant(float t0, float t1, float v) {
  if (t0 == t1) return AnimationCurve({Keyframe(t0, v)});
  return AnimationCurve({Keyframe(t0, v), Keyframe(t1, v)});
}

void AnimationCurve::SetKeys(std::vector<Keyframe> keys) {
  keys_ = std::move(keys);
  std::stable_sort(keys_.begin(), keys_.end(),
                   [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

int AnimationCurve::AddKey(const Keyframe& key) {
  // Finds the first key later than the new one, so a key goes after those of its own time.
  auto it = std::upper_bound(keys_.begin(), keys_.end(), key.time,
                             [](float t, const Keyframe& k) { return t < k.time; });
  it = keys_.insert(it, key);
  return static_cast<int>(it - keys_.begin());
}

float AnimationCurve::Evaluate(float t) const {
  if (keys_.empty()) return 0.0f;
  const Keyframe& first = keys_.front();
  const Keyframe& last = keys_.back();
  // Written so that a NaN parameter lands on the first key rather than
  // propagating into speeds and positions.
  if (!(t > first.time)) return first.value;
  if (t >= last.time) return last.value;

  // First key strictly after t; its predecessor is at or before t, so the
  // interval is never empty.
  auto next =
      std::upper_bound(keys_.begin(), keys_.end(), t, [](float x, const Keyframe& k) { return x < k.time; });
  const Keyframe& a = *(next - 1);
  const Keyframe& b = *next;
  // An infinite tangent would make the sum below infinite or NaN; a step holds a's value until t
  // reaches b.
  if (std::isinf(a.outTangent) || std::isinf(b.inTangent)) return a.value;

  // Tangents are per unit of time while s runs from 0 to 1, hence the factor dt. Keys (0, 0) and
  // (2, 4) with slope 2, at t = 1: 0 + 0.5 + 2 - 0.5 = 2.
  const float dt = b.time - a.time;
  const float s = (t - a.time) / dt;
  const float s2 = s * s;
  const float s3 = s2 * s;
  const float h00 = 2 * s3 - 3 * s2 + 1;
  const float h10 = s3 - 2 * s2 + s;
  const float h01 = -2 * s3 + 3 * s2;
  const float h11 = s3 - s2;
  return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

}  // namespace engine
