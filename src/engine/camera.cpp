// SPDX-License-Identifier: MIT
#include "engine/camera.h"

#include "engine/runtime.h"
#include "engine/scene.h"
#include "engine/scene_object.h"

namespace engine {

// Turns the transform, field of view, clip planes and pixel size into matrices, screen points,
// rays and culling planes. World points pass through ViewMatrix, then ProjectionMatrix;
// ScreenPointToRay goes the other way straight from the field of view, without inverting a matrix.
// The matrices are rebuilt on each call, but aspect is stored, so a size written directly to the
// fields leaves it stale.
void Camera::SetPixelSize(int width, int height) {
  // Clamped before the division below, so a height of 0 cannot divide by zero.
  pixelWidth = std::max(width, 1);
  pixelHeight = std::max(height, 1);
  aspect = static_cast<float>(pixelWidth) / static_cast<float>(pixelHeight);
}

Mat4 Camera::ViewMatrix() const {
  const Transform& t = GetTransform();
  // The conjugate inverts the rotation only while the quaternion has unit length.
  const Mat4 worldToCamera =
      glm::mat4_cast(glm::conjugate(t.Rotation())) * glm::translate(Mat4(1.0f), -t.Position());
  // Our cameras look along +z; OpenGL's look along -z.
  return glm::scale(Mat4(1.0f), Vec3(1.0f, 1.0f, -1.0f)) * worldToCamera;
}

Mat4 Camera::ProjectionMatrix() const {
  // glm::perspective's matrix (right-handed, depth -1 … 1), with the engine's own tangent.
  const float tanHalfFov = det::Tan(fieldOfView * kDeg2Rad / 2.0f);
  Mat4 m(0.0f);
  m[0][0] = 1.0f / (aspect * tanHalfFov);
  m[1][1] = 1.0f / tanHalfFov;
  m[2][2] = -(farClipPlane + nearClipPlane) / (farClipPlane - nearClipPlane);
  // Makes clip w equal to -view.z, the distance in front of the camera.
  m[2][3] = -1.0f;
  m[3][2] = -(2.0f * farClipPlane * nearClipPlane) / (farClipPlane - nearClipPlane);
  return m;
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const {
  const Vec4 view = ViewMatrix() * Vec4(world, 1.0f);
  const Vec4 clip = ProjectionMatrix() * view;
  const float depth = -view.z;
  // A point level with the camera has w 0 and cannot be divided, so it maps to the screen centre.
  if (clip.w == 0.0f) return Vec3(0.5f * pixelWidth, 0.5f * pixelHeight, depth);
  const Vec2 ndc = Vec2(clip) / clip.w;
  return Vec3((ndc.x * 0.5f + 0.5f) * pixelWidth, (ndc.y * 0.5f + 0.5f) * pixelHeight, depth);
}

void Camera::ScreenPointToRay(const Vec2& screen, Vec3& origin, Vec3& direction) const {
  const Transform& t = GetTransform();
  const float halfHeight = det::Tan(0.5f * fieldOfView * kDeg2Rad);
  const float x = (2.0f * screen.x / pixelWidth - 1.0f) * halfHeight * aspect;
  const float y = (2.0f * screen.y / pixelHeight - 1.0f) * halfHeight;
  direction = glm::normalize(t.Rotation() * Vec3(x, y, 1.0f));
  // Dividing by the cosine to the forward axis lengthens slanted rays, so that each origin lies on
  // the flat near plane.
  origin = t.Position() + direction * (nearClipPlane / glm::dot(direction, t.Forward()));
}

void Camera::CalculateFrustumPlanes(std::array<Plane, 6>& planes) const {
  // Each plane is a sum or difference of rows of the clip matrix: a point is
  // inside when -w <= x, y, z <= w in clip space.
  const Mat4 m = ViewProjectionMatrix();
  // glm indexes by column first, so a row takes one element from each column.
  const auto row = [&m](int i) { return Vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
  const Vec4 rows[6] = {row(3) + row(0), row(3) - row(0), row(3) + row(1),
                        row(3) - row(1), row(3) + row(2), row(3) - row(2)};
  for (int i = 0; i < 6; ++i) {
    const Vec3 n(rows[i]);
    const float len = glm::length(n);
    // Scaling by the normal's length makes plane distances world units, which TestPlanesAABB
    // relies on.
    planes[i] = len > 0.0f ? Plane(n / len, rows[i].w / len) : Plane(Vec3(0, 1, 0), 0.0f);
  }
}

bool Camera::TestPlanesAABB(const std::array<Plane, 6>& planes, const Bounds& bounds) {
  for (const Plane& p : planes) {
    // Distance of the box corner farthest along the normal.
    const float reach = glm::dot(bounds.extents, glm::abs(p.normal));
    // With reach 1, a centre 0.5 behind the plane gives 0.5 and passes; 1.5 behind gives -0.5 and
    // is rejected.
    if (p.GetDistanceToPoint(bounds.center) + reach < 0.0f) return false;
  }
  return true;
}

Camera* Camera::Main() {
  if (!Runtime::Exists()) return nullptr;
  Camera* firstEnabled = nullptr;
  for (Behaviour* b : Runtime::Get().GetScene().Behaviours()) {
    auto* cam = dynamic_cast<Camera*>(b);
    if (!cam || !cam->IsActiveAndEnabled() || cam->Object().IsDestroyed()) continue;
    // A tagged camera wins at once, even after an untagged one was noted.
    if (cam->Object().CompareTag("MainCamera")) return cam;
    if (!firstEnabled) firstEnabled = cam;
  }
  return firstEnabled;
}

}  // namespace engine
