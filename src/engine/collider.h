// SPDX-License-Identifier: MIT
#pragma once
/// Collision volumes (sphere, box, capsule) that follow their object's
/// transform; a trigger volume tells the behaviours of both objects when
/// another collider enters or leaves it.

#include <cstdint>

#include "engine/behaviour.h"
#include "engine/bounds.h"
#include "engine/math.h"
#include "engine/transform.h"

class btCollisionObject;
class btCollisionShape;

namespace engine {

class PhysicsWorld;
class Transform;

/// A collider takes part in the physics world only while it is enabled and its
/// object is live and active in the hierarchy, so pooled objects out of play
/// cost nothing. Leaving the world (disable, deactivation, destroy) ends its
/// contacts without exit hooks.
class Collider : public Behaviour {
 public:
  /// A copy has the same shape fields and no place in any world.
  Collider(const Collider& other);
  ~Collider() override;

  bool isTrigger = false;
  /// Offset of the shape's centre in the object's local axes.
  Vec3 center{0.0f};

  /// Axis-aligned box around the shape in world space, from the transform as
  /// it is now (not as of the last physics step).
  virtual Bounds WorldBounds() const = 0;

  /// True while the collider is in the physics world.
  bool IsRegistered() const { return world_ != nullptr; }

 protected:
  enum class Kind : uint8_t { Sphere, Box, Capsule };
  explicit Collider(Kind kind) : kind_(kind) {}

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  /// Makes or resizes the Bullet shape for the given absolute world scale.
  /// Returns true when the shape's size changed (cached contacts are stale).
  /// Notes the scale and the shape's own fields it was fitted with.
  virtual bool FitShape(const Vec3& absScale) = 0;

  btCollisionShape* shape_ = nullptr;
  /// The sizes the shape was last fitted to; the shape is touched only when
  /// they change.
  Vec3 fitted_{-1.0f};
  /// The scale and the shape's own fields (radius, size, height, direction)
  /// of the last fitting, so that a collider whose scale and fields are all
  /// as they were skips the fitting, which could only find the same sizes.
  Vec3 fittedScale_{-1.0f};
  Vec3 fittedFields_{0.0f};

 private:
  friend class PhysicsWorld;

  void LeaveWorld();

  PhysicsWorld* world_ = nullptr;
  btCollisionObject* body_ = nullptr;
  uint32_t slot_ = 0;                     // position in the world's collider list
  uint32_t serial_ = 0;                   // changes on every registration; 0 when out
  uint32_t componentIndex_ = UINT32_MAX;  // place among the object's components
  /// Notes the transforms from the collider's own up to the root with their
  /// versions, and the centre; true when all are as noted last time, so the
  /// place in the world is the one already given to Bullet.
  bool PlacementUnchanged() { return PlacementAsNoted() || NotePlacement(); }
  /// Whether the noted chain and centre still hold, noting nothing: most
  /// colliders sit still, and this is their whole cost in a step.
  bool PlacementAsNoted() const;
  /// The full walk up the chain, noting what changed.
  bool NotePlacement();
  /// Whether fitting the shape to the placed scale could only find the sizes
  /// it has (the fields and the scale are those it was fitted with).
  bool FittedAsPlaced() const;

  struct PlacedTransform {
    const Transform* transform = nullptr;
    uint32_t version = 0;
  };
  /// Deeper chains are not noted and are placed on every step.
  static constexpr int kPlacementDepth = 4;
  PlacedTransform placement_[kPlacementDepth];
  int placementDepth_ = -1;  // -1: nothing noted
  Vec3 placedCenter_{0.0f};
  Vec3 placedScale_{1.0f};  // |LossyScale| of the noted transforms
  /// Layer and trigger flag as the broad phase's pair filter last saw them.
  int filteredLayer_ = 0;
  bool filteredTrigger_ = false;
  bool moved_ = true;   // place or size changed since the box was last checked
  bool boxed_ = false;  // box_ holds the shape's box as Bullet last had it
  const Kind kind_;
  float box_[6] = {};  // low x y z, high x y z
};

class SphereCollider final : public Collider {
 public:
  SphereCollider() : Collider(Kind::Sphere) {}

  float radius = 0.5f;

  Bounds WorldBounds() const override;
  /// Radius in world units (the largest axis of the object's scale applies).
  float WorldRadius() const;

 protected:
  bool FitShape(const Vec3& absScale) override;

  ENGINE_COMPONENT(SphereCollider)
};

class BoxCollider final : public Collider {
 public:
  BoxCollider() : Collider(Kind::Box) {}

  /// Full size along the object's local axes.
  Vec3 size{1.0f};

  Bounds WorldBounds() const override;

 protected:
  bool FitShape(const Vec3& absScale) override;

  ENGINE_COMPONENT(BoxCollider)
};

class CapsuleCollider final : public Collider {
 public:
  CapsuleCollider() : Collider(Kind::Capsule) {}

  float radius = 0.5f;
  /// Full length along `direction`, caps included.
  float height = 2.0f;
  /// Axis of the capsule in local space: 0 x, 1 y, 2 z.
  int direction = 1;

  Bounds WorldBounds() const override;

 protected:
  bool FitShape(const Vec3& absScale) override;

  ENGINE_COMPONENT(CapsuleCollider)
};

inline bool Collider::PlacementAsNoted() const {
  if (placementDepth_ < 1 || !(center == placedCenter_)) return false;
  // The first noted transform is the collider's own, which never changes.
  const Transform* t = placement_[0].transform;
  for (int depth = 0;; ++depth) {
    if (t->Version() != placement_[depth].version) return false;
    t = t->Parent();
    if (depth + 1 == placementDepth_) return t == nullptr;
    if (t != placement_[depth + 1].transform) return false;
  }
}

inline bool Collider::FittedAsPlaced() const {
  if (!(fittedScale_ == placedScale_)) return false;
  switch (kind_) {
    case Kind::Sphere:
      return static_cast<const SphereCollider*>(this)->radius == fittedFields_.x;
    case Kind::Box:
      return static_cast<const BoxCollider*>(this)->size == fittedFields_;
    case Kind::Capsule: {
      const auto* c = static_cast<const CapsuleCollider*>(this);
      return c->radius == fittedFields_.x && c->height == fittedFields_.y &&
             static_cast<float>(c->direction) == fittedFields_.z;
    }
  }
  return false;
}

}  // namespace engine
