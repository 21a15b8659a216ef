// SPDX-License-Identifier: MIT
#pragma once
/// A designer-authored curve: keys of time, value and tangents, evaluated
/// between keys by cubic Hermite interpolation and held flat outside them.

#include <vector>

namespace engine {

/// One key of a curve. Tangents are slopes (value per unit of time); an
/// infinite out-tangent (or in-tangent of the next key) makes a step.
struct Keyframe {
  float time = 0.0f;
  float value = 0.0f;
  float inTangent = 0.0f;
  float outTangent = 0.0f;

  Keyframe() = default;
  Keyframe(float t, float v, float in = 0.0f, float out = 0.0f)
      : time(t), value(v), inTangent(in), outTangent(out) {}
};

/// A plain value: copying a curve copies its keys. Keys are kept sorted by
/// time; keys that share a time keep the order they were given in.
class AnimationCurve {
 public:
  AnimationCurve() = default;
  explicit AnimationCurve(std::vector<Keyframe> keys) { SetKeys(std::move(keys)); }

  /// A straight line from (t0, v0) to (t1, v1); one key when t0 equals t1.
  static AnimationCurve Linear(float t0, float v0, float t1, float v1);
  /// The value `v` from t0 to t1 (and, since curves hold flat, everywhere).
  static AnimationCurve Constant(float t0, float t1, float v);

  /// The curve at `t`: the first key's value before it, the last key's value
  /// after it, 0 for a curve without keys.
  float Evaluate(float t) const;

  const std::vector<Keyframe>& Keys() const { return keys_; }
  void SetKeys(std::vector<Keyframe> keys);
  /// Inserts a key in time order (after keys of the same time); returns its index.
  int AddKey(const Keyframe& key);
  int AddKey(float time, float value) { return AddKey(Keyframe(time, value)); }
  int Length() const { return static_cast<int>(keys_.size()); }

 private:
  std::vector<Keyframe> keys_;
};

}  // namespace engine
