// SPDX-License-Identifier: MIT
#pragma once
/// Position, rotation and scale of a scene object relative to its parent.

#include <cstdint>

#include "engine/component.h"
#include "engine/math.h"

namespace engine {

enum class Space { Self, World };

/// Every scene object has exactly one transform, its first component.
/// World values are derived from the parent chain on each read; a root's are
/// its local values, read in place.
class Transform final : public Component {
  ENGINE_COMPONENT(Transform)

 public:
  Transform() = default;
  /// A copy has the same local values and no parent.
  Transform(const Transform& other)
      : Component(other),
        localPosition_(other.localPosition_),
        localRotation_(other.localRotation_),
        localScale_(other.localScale_),
        version_(other.version_) {
    drawnBetweenSteps = other.drawnBetweenSteps;
  }

  /// The transform of the object's parent, or null for a root.
  Transform* Parent() const { return parent_; }

  Vec3 LocalPosition() const { return localPosition_; }
  void SetLocalPosition(const Vec3& p) {
    localPosition_ = p;
    ++version_;
  }
  Quat LocalRotation() const { return localRotation_; }
  void SetLocalRotation(const Quat& q) {
    localRotation_ = glm::normalize(q);
    ++version_;
  }
  Vec3 LocalScale() const { return localScale_; }
  void SetLocalScale(const Vec3& s) {
    localScale_ = s;
    ++version_;
  }
  Vec3 LocalEulerAngles() const { return EulerAngles(localRotation_); }
  void SetLocalEulerAngles(const Vec3& e) {
    localRotation_ = Euler(e);
    ++version_;
  }

  Vec3 Position() const { return parent_ ? ChainPosition() : localPosition_; }
  void SetPosition(const Vec3& p);
  Quat Rotation() const { return parent_ ? ChainRotation() : localRotation_; }
  void SetRotation(const Quat& q);
  Vec3 EulerAnglesWorld() const { return EulerAngles(Rotation()); }
  void SetEulerAngles(const Vec3& e) { SetRotation(Euler(e)); }
  /// Product of the scales up the chain (ignores rotation shear).
  Vec3 LossyScale() const { return parent_ ? ChainLossyScale() : localScale_; }

  Vec3 Forward() const { return Rotation() * Vec3(0, 0, 1); }
  Vec3 Right() const { return Rotation() * Vec3(1, 0, 0); }
  Vec3 Up() const { return Rotation() * Vec3(0, 1, 0); }

  /// Local-to-world matrix.
  Mat4 LocalToWorld() const;
  Mat4 WorldToLocal() const { return glm::inverse(LocalToWorld()); }
  /// The point in world space: LocalToWorld() * p, bit for bit. A root's
  /// origin (the place of a centred collider), and that of a child at its
  /// parent's origin, skip the matrix products.
  Vec3 TransformPoint(const Vec3& p) const;
  Vec3 InverseTransformPoint(const Vec3& p) const { return Vec3(WorldToLocal() * Vec4(p, 1)); }
  Vec3 TransformDirection(const Vec3& d) const { return Rotation() * d; }
  Vec3 InverseTransformDirection(const Vec3& d) const { return glm::inverse(Rotation()) * d; }

  void Translate(const Vec3& d, Space space = Space::Self);
  /// Rotates by `degrees` about `axis`, given in local axes (Self) or world axes.
  void Rotate(const Vec3& axis, float degrees, Space space = Space::Self);
  /// Turns by `step` in local axes: Rotate(axis, degrees, Self) with the
  /// step already made, for a caller that turns by the same step each frame.
  void RotateLocal(const Quat& step) {
    localRotation_ = glm::normalize(localRotation_ * step);
    ++version_;
  }
  /// Turns forward toward `target`, keeping up as close to `up` as possible.
  void LookAt(const Vec3& target, const Vec3& up = Vec3(0, 1, 0));

  /// Changes whenever the local values or the parent change, so a reader that
  /// noted the versions up the chain knows when its world values are stale.
  uint32_t Version() const { return version_; }

  /// A body moved in the physics steps (the plane, a missile, the camera
  /// rig): the screen shows it between the last two steps (DrawnPoses), so
  /// that its motion is smooth at any frame rate. The simulation never sees it.
  bool drawnBetweenSteps = false;

 private:
  /// The world values of a transform with a parent.
  Vec3 ChainPosition() const;
  Quat ChainRotation() const;
  Vec3 ChainLossyScale() const;

  Vec3 localPosition_{0.0f};
  Quat localRotation_{1, 0, 0, 0};
  Vec3 localScale_{1.0f};
  uint32_t version_ = 0;
  /// The local pose before and after the last physics step this transform
  /// was noted in (the scene's step count then), for DrawnPoses.
  Vec3 stepFromPosition_{0.0f}, stepToPosition_{0.0f};
  Quat stepFromRotation_{1, 0, 0, 0}, stepToRotation_{1, 0, 0, 0};
  uint64_t stepNoted_ = 0;
  /// Kept by the scene object as it gains or changes its parent.
  Transform* parent_ = nullptr;

  friend class SceneObject;  // a new parent changes the world values too
  friend class Scene;
  friend class DrawnPoses;  // shows a pose for one drawing and puts the exact one back
};

/// Rotation whose forward is `forward` and whose up is as close to `up` as possible.
Quat LookRotation(const Vec3& forward, const Vec3& up = Vec3(0, 1, 0));

}  // namespace engine
