// SPDX-License-Identifier: MIT
#pragma once
/// Trigger physics over Bullet's collision world: keeps the enabled colliders
/// in step with their transforms, finds the overlapping pairs once per fixed
/// step and delivers trigger-enter and trigger-exit hooks.

#include <cstdint>
#include <memory>
#include <vector>

class btDefaultCollisionConfiguration;
class btBroadphaseInterface;
class btCollisionDispatcher;
class btCollisionObject;
class btCollisionWorld;

namespace engine {

class Runtime;
class Collider;
class Behaviour;
class SceneObject;

class PhysicsWorld {
 public:
  static constexpr int kLayerCount = 32;

  explicit PhysicsWorld(Runtime& runtime);
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  /// One fixed step: moves colliders to their transforms, detects overlaps,
  /// then delivers the hooks. Detection is over before any hook runs.
  void Step(float dt);

  /// Whether objects on layers a and b meet (symmetric; all layers meet at
  /// first). Throws std::out_of_range for a layer outside 0..31.
  void SetLayerCollision(int a, int b, bool collide);
  /// False for a layer outside 0..31, so a stray layer never collides.
  bool LayersCollide(int a, int b) const;

  /// Colliders now in the world.
  size_t ColliderCount() const { return colliders_.size(); }
  /// Overlapping pairs found by the last step that still stand.
  size_t ContactCount() const { return current_.size(); }

 private:
  friend class Collider;
  class Dispatcher;
  class CollisionWorld;
  class PairFilter;

  /// One overlapping pair; `low` is the collider whose object was created first.
  struct Contact {
    Collider* low = nullptr;
    Collider* high = nullptr;
    uint64_t lowObject = 0;
    uint64_t highObject = 0;
    uint32_t lowIndex = 0;
    uint32_t highIndex = 0;
    uint32_t lowSerial = 0;
    uint32_t highSerial = 0;
  };
  struct Event {
    Contact contact;
    bool enter = false;
  };

  static bool Before(const Contact& a, const Contact& b);
  static bool Same(const Contact& a, const Contact& b);

  void Register(Collider& c);
  void Unregister(Collider& c);
  /// Whether two colliders may touch at all: different objects, one a
  /// trigger, layers that meet.
  bool MayTouch(const Collider& a, const Collider& b) const;
  /// The same for Bullet's bodies; false for a body that is no collider.
  bool MayTouch(const btCollisionObject* a, const btCollisionObject* b) const;
  void SyncCollider(Collider& c);
  /// The rest of SyncCollider once the transforms or the shape changed.
  void PlaceCollider(Collider& c, bool unchanged, bool resized);
  /// Offers Bullet's pair cache every overlapping pair again, after a change
  /// that may let pairs the filter kept out count.
  void OfferOverlapsAgain();
  void CollectContacts();
  void Deliver(const Event& e);
  bool StillStands(const Contact& c) const;
  void Notify(SceneObject& receiver, Collider& other, const Contact& contact, bool enter);

  Runtime& runtime_;
  /// Contact manifolds and pair algorithms Bullet keeps ready in its pools.
  static constexpr int kManifoldPoolSize = 256;
  static constexpr int kPairAlgorithmPoolSize = 512;
  std::unique_ptr<btDefaultCollisionConfiguration> config_;
  std::unique_ptr<Dispatcher> dispatcher_;
  std::unique_ptr<btBroadphaseInterface> broadphase_;
  std::unique_ptr<btCollisionWorld> world_;
  std::unique_ptr<PairFilter> pairFilter_;

  uint32_t layerMasks_[kLayerCount];
  std::vector<Collider*> colliders_;
  std::vector<Contact> current_;  // pairs overlapping as of the last step
  std::vector<Contact> next_;
  std::vector<Event> events_;
  uint32_t nextSerial_ = 1;
  bool offerAgain_ = false;  // a layer, trigger flag or the matrix changed
};

}  // namespace engine
