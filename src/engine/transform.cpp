// SPDX-License-Identifier: MIT
#include "engine/transform.h"

#include <cmath>

#include "engine/scene_object.h"

namespace engine {

Transform& Component::GetTransform() const { return object_->GetTransform(); }

Mat4 Transform::LocalToWorld() const {
  // Read right to left: a point is scaled, then rotated, then moved, and the parent's matrix
  // applies after all three.
  Mat4 local = glm::translate(Mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
               glm::scale(Mat4(1.0f), localScale_);
  const Transform* p = Parent();
  return p ? p->LocalToWorld() * local : local;
}

Vec3 Transform::TransformPoint(const Vec3& p) const {
  // An origin (the place of a centred collider) on a root: the products of
  // the translation, rotation and scale matrices and the point add only
  // zeros to each coordinate of the local position, the last of them a
  // positive zero, so a coordinate other than zero comes out as it is and a
  // zero one (of either sign) as a positive zero, just as adding a positive
  // zero leaves them. A child at its parent's origin (the plane's missile
  // detector) has its parent's origin whatever its turn and scale, by the
  // same sums one level further: the last column of its own matrix is
  // (0, 0, 0, 1). A pose that is not finite makes those zero terms NaN, so
  // it takes the whole product.
  if (p == Vec3(0.0f)) {
    const Transform* t = this;
    while (t->parent_ && t->localPosition_ == Vec3(0.0f) && Finite(t->localScale_) &&
           Finite(t->localRotation_))
      t = t->parent_;
    if (!t->parent_ && Finite(t->localPosition_) && Finite(t->localScale_) && Finite(t->localRotation_))
      return t->localPosition_ + Vec3(0.0f);
  }
  return Vec3(LocalToWorld() * Vec4(p, 1));
}

void Transform::SetPosition(const Vec3& pos) {
  const Transform* p = Parent();
  localPosition_ = p ? p->InverseTransformPoint(pos) : pos;
  ++version_;
}

Vec3 Transform::ChainPosition() const { return parent_->TransformPoint(localPosition_); }

Quat Transform::ChainRotation() const { return glm::normalize(parent_->Rotation() * localRotation_); }

Vec3 Transform::ChainLossyScale() const { return parent_->LossyScale() * localScale_; }

void Transform::SetRotation(const Quat& q) {
  const Transform* p = Parent();
  // Solves parent * local = q for local; the inverse stands on the left because quaternion
  // products do not commute.
  localRotation_ = glm::normalize(p ? glm::inverse(p->Rotation()) * q : q);
  ++version_;
}

void Transform::Translate(const Vec3& d, Space space) {
  SetPosition(Position() + (space == Space::Self ? TransformDirection(d) : d));
}

void Transform::Rotate(const Vec3& axis, float degrees, Space space) {
  const Quat r = AngleAxis(degrees, axis);
  if (space == Space::Self) {
    RotateLocal(r);
  } else {
    SetRotation(r * Rotation());
  }
}

void Transform::LookAt(const Vec3& target, const Vec3& up) {
  const Vec3 dir = target - Position();
  // Within a millionth of a unit there is no usable direction, so rotation and version stay as
  // they are.
  if (glm::dot(dir, dir) < 1e-12f) return;
  SetRotation(LookRotation(dir, up));
}

Quat LookRotation(const Vec3& forwardIn, const Vec3& upIn) {
  if (glm::dot(forwardIn, forwardIn) < 1e-12f) return Quat(1, 0, 0, 0);
  const Vec3 f = glm::normalize(forwardIn);
  Vec3 r = glm::cross(upIn, f);
  if (glm::dot(r, r) < 1e-12f) {
    // Up parallel to forward: pick any perpendicular right.
    r = glm::cross(std::fabs(f.y) < 0.99f ? Vec3(0, 1, 0) : Vec3(1, 0, 0), f);
  }
  r = glm::normalize(r);
  const Vec3 u = glm::cross(f, r);
  glm::mat3 m;
  m[0] = r;  // columns: local x, y, z in world axes
  m[1] = u;
  m[2] = f;
  return glm::normalize(glm::quat_cast(m));
}

}  // namespace engine
