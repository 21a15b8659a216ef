#include "engine/math.h"

namespace engine {

Vec3 EulerAngles(const Quat& qIn) {
  // R = Ry(yaw) * Rx(pitch) * Rz(roll). In that product the third column is
  // (sin y cos x, -sin x, cos y cos x) and row 1 is (cos x sin z, cos x cos z, -sin x).
  const glm::mat3 m = glm::mat3_cast(glm::normalize(qIn));
  // glm matrices are column-major: m[col][row].
  const float sx = -m[2][1];
  float pitch, yaw, roll;
  if (std::fabs(sx) < 0.9999f) {
    pitch = std::asin(Clamp(sx, -1.0f, 1.0f));
    yaw = std::atan2(m[2][0], m[2][2]);
    roll = std::atan2(m[0][1], m[1][1]);
  } else {
    // Gimbal lock: fold roll into yaw.
    pitch = sx > 0 ? 1.5707963f : -1.5707963f;
    yaw = std::atan2(-m[0][2], m[0][0]);
    roll = 0.0f;
  }
  return Vec3(Repeat360(pitch * kRad2Deg), Repeat360(yaw * kRad2Deg), Repeat360(roll * kRad2Deg));
}

float EulerYaw(const Quat& qIn) {
  // The yaw branch of EulerAngles, step for step.
  const glm::mat3 m = glm::mat3_cast(glm::normalize(qIn));
  const float sx = -m[2][1];
  const float yaw = std::fabs(sx) < 0.9999f ? std::atan2(m[2][0], m[2][2]) : std::atan2(-m[0][2], m[0][0]);
  return Repeat360(yaw * kRad2Deg);
}

float Angle(const Vec3& from, const Vec3& to) {
  const float denom = std::sqrt(glm::dot(from, from) * glm::dot(to, to));
  if (denom < 1e-15f) return 0.0f;
  const float c = Clamp(glm::dot(from, to) / denom, -1.0f, 1.0f);
  return std::acos(c) * kRad2Deg;
}

float SignedAngle(const Vec3& from, const Vec3& to, const Vec3& axis) {
  const float unsignedAngle = Angle(from, to);
  const Vec3 c = glm::cross(from, to);
  const float sign = glm::dot(axis, c) < 0.0f ? -1.0f : 1.0f;
  return unsignedAngle * sign;
}

}  // namespace engine
