// SPDX-License-Identifier: MIT
#include "engine/collider.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>

#include "engine/log.h"
#include "engine/physics_world.h"
#include "engine/runtime.h"
#include "engine/scene.h"
#include "engine/scene_object.h"
#include "engine/transform.h"

namespace engine {

namespace {

// Bullet's default margin; boxes thinner than ten margins get a smaller one so
// the margin never eats the box.
constexpr float kBoxMargin = 0.04f;

float MaxOf(const Vec3& v) { return std::max(v.x, std::max(v.y, v.z)); }

// A capsule whose axis, radius and half-length can be changed in place, so a
// pooled object that is rescaled does not reallocate its shape.
class ResizableCapsule final : public btCapsuleShape {
 public:
  ResizableCapsule(int axis, float radius, float halfLength) {
    m_upAxis = axis;
    Resize(radius, halfLength);
  }
  void Resize(float radius, float halfLength) {
    btVector3 dims(radius, radius, radius);
    dims[m_upAxis] = halfLength;
    m_implicitShapeDimensions = dims;
    // A capsule is a segment grown by its radius: the radius is the margin.
    m_collisionMargin = radius;
  }
};

// World-space box of a box with half sizes `half` turned by `rotation`.
Vec3 RotatedExtents(const Quat& rotation, const Vec3& half) {
  const glm::mat3 m = glm::mat3_cast(rotation);
  Vec3 e{0.0f};
  for (int col = 0; col < 3; ++col)
    for (int row = 0; row < 3; ++row) e[row] += std::fabs(m[col][row]) * half[col];
  return e;
}

// The capsule's length along its own axis between the centres of its caps, and
// its radius, in world units.
struct CapsuleSize {
  int axis;
  float radius;
  float halfLength;
};

int CapsuleAxis(int direction) { return direction >= 0 && direction <= 2 ? direction : 1; }

CapsuleSize MeasureCapsule(const CapsuleCollider& c, const Vec3& absScale) {
  const int axis = CapsuleAxis(c.direction);
  const float across = std::max(absScale[(axis + 1) % 3], absScale[(axis + 2) % 3]);
  const float r = std::max(c.radius, 0.0f) * across;
  const float half = std::max(c.height, 0.0f) * absScale[axis] * 0.5f;
  return {axis, r, std::max(half - r, 0.0f)};
}

}  // namespace

Collider::Collider(const Collider& other)
    : Behaviour(other), isTrigger(other.isTrigger), center(other.center), kind_(other.kind_) {}

bool Collider::NotePlacement() {
  bool same = placementDepth_ >= 0;
  int depth = 0;
  for (const Transform* t = &GetTransform(); t; t = t->Parent(), ++depth) {
    if (depth == kPlacementDepth) {
      placementDepth_ = -1;
      return false;
    }
    PlacedTransform& noted = placement_[depth];
    const uint32_t version = t->Version();
    if (noted.transform != t || noted.version != version) {
      noted = {t, version};
      same = false;
    }
  }
  if (depth != placementDepth_) {
    placementDepth_ = depth;
    same = false;
  }
  if (!(center == placedCenter_)) {
    placedCenter_ = center;
    same = false;
  }
  return same;
}

Collider::~Collider() {
  LeaveWorld();
  delete body_;
  delete shape_;
}

void Collider::OnEnable() {
  if (!ObjectPtr() || !Object().IsLive() || Object().IsDestroyed()) return;
  Object().GetScene().GetRuntime().GetPhysics().Register(*this);
}

void Collider::OnDisable() { LeaveWorld(); }

void Collider::OnDestroy() { LeaveWorld(); }

void Collider::LeaveWorld() {
  if (world_) world_->Unregister(*this);
}

// ---- sphere

float SphereCollider::WorldRadius() const {
  const Vec3 s = glm::abs(GetTransform().LossyScale());
  return std::max(radius, 0.0f) * MaxOf(s);
}

Bounds SphereCollider::WorldBounds() const {
  const float r = WorldRadius();
  return Bounds(GetTransform().TransformPoint(center), Vec3(2.0f * r));
}

bool SphereCollider::FitShape(const Vec3& absScale) {
  fittedScale_ = absScale;
  fittedFields_ = Vec3(radius, 0.0f, 0.0f);
  const float r = std::max(radius, 0.0f) * MaxOf(absScale);
  const Vec3 dims(r, 0.0f, 0.0f);
  if (shape_ && dims == fitted_) return false;
  fitted_ = dims;
  if (!shape_) {
    shape_ = new btSphereShape(r);
    return false;
  }
  static_cast<btSphereShape*>(shape_)->setUnscaledRadius(r);
  return true;
}

// ---- box

Bounds BoxCollider::WorldBounds() const {
  const Transform& t = GetTransform();
  const Vec3 half = glm::abs(size) * 0.5f * glm::abs(t.LossyScale());
  return Bounds(t.TransformPoint(center), 2.0f * RotatedExtents(t.Rotation(), half));
}

bool BoxCollider::FitShape(const Vec3& absScale) {
  fittedScale_ = absScale;
  fittedFields_ = size;
  const Vec3 half = glm::abs(size) * 0.5f * absScale;
  if (shape_ && half == fitted_) return false;
  const bool resized = shape_ != nullptr;
  fitted_ = half;
  if (!shape_) shape_ = new btBoxShape(btVector3(half.x, half.y, half.z));
  auto* box = static_cast<btBoxShape*>(shape_);
  const float margin = std::min(kBoxMargin, 0.1f * std::min(half.x, std::min(half.y, half.z)));
  // Set margin and inner size together: btBoxShape keeps the size without its
  // margin, and its own setters would rescale what is already there.
  box->btConvexInternalShape::setMargin(margin);
  box->setImplicitShapeDimensions(btVector3(half.x - margin, half.y - margin, half.z - margin));
  return resized;
}

// ---- capsule

Bounds CapsuleCollider::WorldBounds() const {
  const Transform& t = GetTransform();
  const CapsuleSize s = MeasureCapsule(*this, glm::abs(t.LossyScale()));
  Vec3 axis{0.0f};
  axis[s.axis] = 1.0f;
  const Vec3 along = glm::abs(t.Rotation() * axis) * s.halfLength;
  return Bounds(t.TransformPoint(center), 2.0f * (along + Vec3(s.radius)));
}

bool CapsuleCollider::FitShape(const Vec3& absScale) {
  fittedScale_ = absScale;
  fittedFields_ = Vec3(radius, height, static_cast<float>(direction));
  const CapsuleSize s = MeasureCapsule(*this, absScale);
  const Vec3 dims(s.radius, s.halfLength, static_cast<float>(s.axis));
  if (shape_ && dims == fitted_) return false;
  if (direction != s.axis)
    LogError("CapsuleCollider on '{}': direction {} is not 0, 1 or 2; the y axis is used", Object().Name(),
             direction);
  const bool axisChanged = shape_ && static_cast<int>(fitted_.z) != s.axis;
  const bool resized = shape_ != nullptr;
  fitted_ = dims;
  if (!shape_ || axisChanged) {
    // Only a change of axis needs a new shape; the caller re-binds it.
    delete shape_;
    shape_ = new ResizableCapsule(s.axis, s.radius, s.halfLength);
    return resized;
  }
  static_cast<ResizableCapsule*>(shape_)->Resize(s.radius, s.halfLength);
  return true;
}

}  // namespace engine
