// SPDX-License-Identifier: MIT
#include "engine/math.h"

namespace engine {

namespace {

// R = Ry(yaw) * Rx(pitch) * Rz(roll). In that product the third column is
// (sin y cos x, -sin x, cos y cos x) and row 1 is (cos x sin z, cos x cos z, -sin x).
// glm matrices are column-major: m[col][row].
float SinPitch(const glm::mat3& m) { return -m[2][1]; }
// Near a pitch of ±90° the rotation is a gimbal lock, where roll folds into
// yaw (a broken, NaN rotation is taken for one too).
bool GimbalLocked(float sinPitch) { return !(std::fabs(sinPitch) < 0.9999f); }
float YawRadians(const glm::mat3& m, float sinPitch) {
  return GimbalLocked(sinPitch) ? det::Atan2(-m[0][2], m[0][0]) : det::Atan2(m[2][0], m[2][2]);
}

}  // namespace

Vec3 EulerAngles(const Quat& qIn) {
  const glm::mat3 m = glm::mat3_cast(glm::normalize(qIn));
  const float sx = SinPitch(m);
  const float yaw = YawRadians(m, sx);
  float pitch, roll;
  if (!GimbalLocked(sx)) {
    pitch = det::Asin(Clamp(sx, -1.0f, 1.0f));
    roll = det::Atan2(m[0][1], m[1][1]);
  } else {
    pitch = sx > 0 ? 1.5707963f : -1.5707963f;
    roll = 0.0f;
  }
  return Vec3(Repeat360(pitch * kRad2Deg), Repeat360(yaw * kRad2Deg), Repeat360(roll * kRad2Deg));
}

float EulerYaw(const Quat& qIn) {
  const glm::mat3 m = glm::mat3_cast(glm::normalize(qIn));
  return Repeat360(YawRadians(m, SinPitch(m)) * kRad2Deg);
}

Quat EulerYawRoll(float yawY, float rollZ) { return Euler(0.0f, yawY, rollZ); }

float Angle(const Vec3& from, const Vec3& to) {
  const float denom = std::sqrt(glm::dot(from, from) * glm::dot(to, to));
  if (denom < 1e-15f) return 0.0f;
  const float c = Clamp(glm::dot(from, to) / denom, -1.0f, 1.0f);
  return det::Acos(c) * kRad2Deg;
}

float SignedAngle(const Vec3& from, const Vec3& to, const Vec3& axis) {
  const float unsignedAngle = Angle(from, to);
  const Vec3 c = glm::cross(from, to);
  const float sign = glm::dot(axis, c) < 0.0f ? -1.0f : 1.0f;
  return unsignedAngle * sign;
}

}  // namespace engine
