// SPDX-License-Identifier: MIT
#pragma once
/// A perspective camera: view and projection matrices, screen mapping and the
/// six frustum planes used to keep new objects out of sight.

#include <array>

#include "engine/behaviour.h"
#include "engine/bounds.h"
#include "engine/math.h"
#include "engine/plane.h"

namespace engine {

/// Looks along its transform's forward (+z) with up +y and right +x, like every
/// other object of the world. Screen points are in pixels from the bottom-left
/// corner. The desktop front end keeps the pixel size and aspect in step with
/// the window through SetPixelSize.
class Camera : public Behaviour {
 public:
  /// Vertical field of view, degrees.
  float fieldOfView = 60.0f;
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  /// Width over height of the view.
  float aspect = 540.0f / 960.0f;
  int pixelWidth = 540;
  int pixelHeight = 960;
  /// Colour the view is cleared to (linear RGBA).
  Vec4 backgroundColor{0.55f, 0.75f, 0.95f, 1.0f};

  /// Sets the pixel size and the aspect that follows from it; sizes below one
  /// pixel are taken as one.
  void SetPixelSize(int width, int height);

  /// World to view space. View space is the usual right-handed one of OpenGL:
  /// the camera looks down -z, so the renderer can pair it with a standard
  /// projection. Scale of the transform is ignored.
  Mat4 ViewMatrix() const;
  /// OpenGL clip space (depth -1 at the near plane, +1 at the far plane).
  Mat4 ProjectionMatrix() const;
  Mat4 ViewProjectionMatrix() const { return ProjectionMatrix() * ViewMatrix(); }

  /// x and y in pixels from the bottom-left corner, z the distance in front of
  /// the camera along its forward axis in world units (negative behind it,
  /// where x and y are mirrored and mean nothing).
  Vec3 WorldToScreenPoint(const Vec3& world) const;
  /// The ray from the camera through a pixel: origin on the near plane, unit direction.
  void ScreenPointToRay(const Vec2& screen, Vec3& origin, Vec3& direction) const;

  /// Left, right, bottom, top, near and far planes in world space, normals
  /// pointing into the view volume.
  void CalculateFrustumPlanes(std::array<Plane, 6>& planes) const;
  /// True when the box lies inside the planes or crosses them. A box near a
  /// corner outside the volume may still count as crossing; it is never the
  /// other way round, so a box reported outside is surely out of sight.
  static bool TestPlanesAABB(const std::array<Plane, 6>& planes, const Bounds& bounds);

  /// The first active and enabled camera whose object is tagged "MainCamera",
  /// else the first active and enabled camera; null when there is none.
  static Camera* Main();

  ENGINE_COMPONENT(Camera)
};

}  // namespace engine
