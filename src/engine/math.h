// SPDX-License-Identifier: MIT
#pragma once
/// Vector math shared by the engine and the game: glm types under short names,
/// and the easing and Euler conventions of the world (y up, positive yaw turns
/// +z toward +x, Euler angles applied roll about z, then pitch about x, then
/// yaw about y, in degrees).

#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

#include "engine/det_math.h"

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

inline constexpr float kPi = 3.14159265358979f;
inline constexpr float kDeg2Rad = 0.017453292519943295f;
inline constexpr float kRad2Deg = 57.29577951308232f;

inline float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }

/// No coordinate is infinite or NaN.
inline bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
inline bool Finite(const Quat& q) {
  return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

/// p + (q - p) * t with t clamped to 0 … 1.
inline float Lerp(float p, float q, float t) { return p + (q - p) * Clamp01(t); }
inline Vec3 Lerp(const Vec3& p, const Vec3& q, float t) { return p + (q - p) * Clamp01(t); }
inline Vec2 Lerp(const Vec2& p, const Vec2& q, float t) { return p + (q - p) * Clamp01(t); }

/// Unclamped linear interpolation.
inline float LerpUnclamped(float p, float q, float t) { return p + (q - p) * t; }

/// A turn of `degrees` about `axis`, as glm::angleAxis builds it but with the
/// engine's own sine and cosine.
inline Quat AngleAxis(float degrees, const Vec3& axis) {
  const float halfAngle = degrees * kDeg2Rad * 0.5f;
  float s, c;
  det::SinCos(halfAngle, s, c);
  return Quat(c, glm::normalize(axis) * s);
}

/// Rotation from Euler angles in degrees: roll (z) first, then pitch (x), then yaw (y).
inline Quat Euler(float pitchX, float yawY, float rollZ) {
  return AngleAxis(yawY, Vec3(0, 1, 0)) * AngleAxis(pitchX, Vec3(1, 0, 0)) * AngleAxis(rollZ, Vec3(0, 0, 1));
}
inline Quat Euler(const Vec3& e) { return Euler(e.x, e.y, e.z); }
/// Euler(0, yawY, rollZ), the same bits: the zero pitch's turn is made at
/// compile time instead of from a sine and a cosine.
Quat EulerYawRoll(float yawY, float rollZ);

/// Wraps an angle in degrees into 0 … 360.
inline float Repeat360(float deg) {
  float r = std::fmod(deg, 360.0f);
  if (r < 0) r += 360.0f;
  if (r >= 360.0f) r -= 360.0f;
  return r;
}

/// Euler angles (pitch x, yaw y, roll z) in degrees, each in 0 … 360, of a rotation
/// built as Euler(x, y, z).
Vec3 EulerAngles(const Quat& q);
/// EulerAngles(q).y, the same bits, without working out the other two.
float EulerYaw(const Quat& q);

/// Signed angle in degrees from `from` to `to` about `axis` (both projected on
/// nothing: the caller passes vectors in the plane normal to the axis).
float SignedAngle(const Vec3& from, const Vec3& to, const Vec3& axis);

/// Unsigned angle in degrees between two vectors (0 for a zero vector).
float Angle(const Vec3& from, const Vec3& to);

}  // namespace engine
