// SPDX-License-Identifier: MIT
#include "engine/physics_world.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/behaviour.h"
#include "engine/collider.h"
#include "engine/detail/physics_allocator.h"
#include "engine/log.h"
#include "engine/scene_object.h"
#include "engine/transform.h"

namespace engine {

namespace {

// Room for more pairs than the busiest scenes keep (a thousand missiles
// allowed, ten times the field: about 300), so that a step with a new high
// of contacts does not reach the heap in play.
constexpr int kContactListSize = 512;

// Bullet's pair cache doubles its arrays and rebuilds its hash table when the
// overlapping pairs reach a new high, and has no call to make room ahead of
// time. Placeholder pairs, added and taken out again before any collider
// exists, leave it room for `pairs` pairs.
void MakeRoomInPairCache(btOverlappingPairCache& cache, btDispatcher& dispatcher, int pairs) {
  std::vector<btBroadphaseProxy> proxies;
  while (static_cast<int>(proxies.size() * (proxies.size() - 1) / 2) < pairs || proxies.size() < 2)
    proxies.emplace_back();
  for (size_t i = 0; i < proxies.size(); ++i) {
    proxies[i].m_uniqueId = static_cast<int>(i) + 1;
    proxies[i].m_collisionFilterGroup = 1;
    proxies[i].m_collisionFilterMask = 1;
  }
  std::vector<std::pair<btBroadphaseProxy*, btBroadphaseProxy*>> added;
  for (size_t i = 0; i < proxies.size() && static_cast<int>(added.size()) < pairs; ++i)
    for (size_t j = i + 1; j < proxies.size() && static_cast<int>(added.size()) < pairs; ++j)
      if (cache.addOverlappingPair(&proxies[i], &proxies[j])) added.emplace_back(&proxies[i], &proxies[j]);
  for (auto [a, b] : added) cache.removeOverlappingPair(a, b, &dispatcher);
}

Collider* ColliderOf(const btCollisionObject* body) {
  return body ? static_cast<Collider*>(body->getUserPointer()) : nullptr;
}

bool ValidLayer(int layer) { return layer >= 0 && layer < PhysicsWorld::kLayerCount; }

}  // namespace

/// Skips the narrow phase for pairs that could never raise a hook, checked
/// every step so that layer, trigger and matrix changes apply at once.
class PhysicsWorld::Dispatcher final : public btCollisionDispatcher {
 public:
  Dispatcher(btCollisionConfiguration* config, const PhysicsWorld& world)
      : btCollisionDispatcher(config), world_(world) {}

  bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
    return world_.MayTouch(a, b);
  }

 private:
  const PhysicsWorld& world_;
};

/// Keeps pairs that could never raise a hook (same object, no trigger, layers
/// that do not meet) out of Bullet's pair cache, so the broad phase neither
/// stores them nor offers them to the narrow phase every step. A pair is
/// offered again every step while either collider moves; a change of layer,
/// trigger flag or layer matrix offers every overlapping pair once more (see
/// OfferOverlapsAgain), so such a change applies at once.
class PhysicsWorld::PairFilter final : public btOverlapFilterCallback {
 public:
  explicit PairFilter(const PhysicsWorld& world) : world_(world) {}
  bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
    return world_.MayTouch(static_cast<const btCollisionObject*>(a->m_clientObject),
                           static_cast<const btCollisionObject*>(b->m_clientObject));
  }

 private:
  const PhysicsWorld& world_;
};

/// Bullet's world refreshes the bounding box of every object in every step.
/// Most colliders here sit still or only spin (coins, clouds, a sphere's box
/// does not turn with it): only those whose box changed are refreshed, in the
/// world's own order. The others keep the box they had, which is the one a
/// refresh would give again; the broad phase then files them among its fixed
/// volumes and stops testing them against each other.
class PhysicsWorld::CollisionWorld final : public btCollisionWorld {
 public:
  CollisionWorld(PhysicsWorld& owner, btDispatcher* dispatcher, btBroadphaseInterface* broadphase,
                 btCollisionConfiguration* config)
      : btCollisionWorld(dispatcher, broadphase, config), owner_(owner) {}

  /// The boxes are current here, before the broad phase pairs them.
  void computeOverlappingPairs() override {
    if (owner_.offerAgain_) owner_.OfferOverlapsAgain();
    btCollisionWorld::computeOverlappingPairs();
  }

  void updateAabbs() override {
    btCollisionObjectArray& bodies = getCollisionObjectArray();
    for (int i = 0; i < bodies.size(); ++i) {
      btCollisionObject* body = bodies[i];
      if (Collider* c = ColliderOf(body)) {
        if (!c->moved_) continue;
        c->moved_ = false;
        btVector3 low, high;
        body->getCollisionShape()->getAabb(body->getWorldTransform(), low, high);
        const float box[6] = {low.x(), low.y(), low.z(), high.x(), high.y(), high.z()};
        if (c->boxed_ && std::memcmp(box, c->box_, sizeof box) == 0) continue;
        std::memcpy(c->box_, box, sizeof box);
        c->boxed_ = true;
        if (HandBoxOver(body, low, high)) continue;
      }
      updateSingleAabb(body);
    }
  }

  /// What updateSingleAabb does with the box, given the box it would work out
  /// again: widened by the contact threshold and handed to the broad phase.
  /// False, with nothing done, where Bullet would take another path (a rigid
  /// body under continuous detection, a runaway box), which is then left to it.
  bool HandBoxOver(btCollisionObject* body, const btVector3& low, const btVector3& high) {
    if (getDispatchInfo().m_useContinuous && body->getInternalType() == btCollisionObject::CO_RIGID_BODY)
      return false;
    const btVector3 threshold(gContactBreakingThreshold, gContactBreakingThreshold,
                              gContactBreakingThreshold);
    const btVector3 wideLow = low - threshold;
    const btVector3 wideHigh = high + threshold;
    if (!body->isStaticObject() && !((wideHigh - wideLow).length2() < btScalar(1e12))) return false;
    getBroadphase()->setAabb(body->getBroadphaseHandle(), wideLow, wideHigh, getDispatcher());
    return true;
  }

 private:
  PhysicsWorld& owner_;
};

PhysicsWorld::PhysicsWorld(Runtime& runtime) : runtime_(runtime) {
  InstallPhysicsAllocator();
  std::fill(std::begin(layerMasks_), std::end(layerMasks_), ~uint32_t{0});
  // Bullet's default pools hold 4096 contact manifolds and pair algorithms,
  // 4.4 MB made and touched up front. The busiest scenes (a thousand
  // missiles allowed, ten times the field) keep about 300 overlapping pairs
  // (an algorithm each) and 110 manifolds, so 512 and 256 are ample; a pool
  // that runs out only means Bullet allocates the rest one by one.
  btDefaultCollisionConstructionInfo pools;
  pools.m_defaultMaxPersistentManifoldPoolSize = kManifoldPoolSize;
  pools.m_defaultMaxCollisionAlgorithmPoolSize = kPairAlgorithmPoolSize;
  config_ = std::make_unique<btDefaultCollisionConfiguration>(pools);
  dispatcher_ = std::make_unique<Dispatcher>(config_.get(), *this);
  auto broadphase = std::make_unique<btDbvtBroadphase>();
  broadphase->m_deferedcollide = true;
  MakeRoomInPairCache(*broadphase->getOverlappingPairCache(), *dispatcher_, kContactListSize);
  pairFilter_ = std::make_unique<PairFilter>(*this);
  broadphase->getOverlappingPairCache()->setOverlapFilterCallback(pairFilter_.get());
  broadphase_ = std::move(broadphase);
  world_ = std::make_unique<CollisionWorld>(*this, dispatcher_.get(), broadphase_.get(), config_.get());
  // The game's own lists of contacts have the same room.
  current_.reserve(kContactListSize);
  next_.reserve(kContactListSize);
  events_.reserve(2 * kContactListSize);
}

PhysicsWorld::~PhysicsWorld() {
  // Colliders may outlive the world (they are freed with their objects): let
  // them go without touching Bullet again.
  for (Collider* c : colliders_) {
    world_->removeCollisionObject(c->body_);
    c->world_ = nullptr;
    c->serial_ = 0;
  }
  colliders_.clear();
  world_.reset();
  broadphase_.reset();
  dispatcher_.reset();
  config_.reset();
}

void PhysicsWorld::SetLayerCollision(int a, int b, bool collide) {
  if (!ValidLayer(a) || !ValidLayer(b)) {
    throw std::out_of_range("physics layer " + std::to_string(ValidLayer(a) ? b : a) + " is outside 0..31");
  }
  // Pairs the old matrix kept out of the cache may count now.
  offerAgain_ = true;
  if (collide) {
    layerMasks_[a] |= 1u << b;
    layerMasks_[b] |= 1u << a;
  } else {
    layerMasks_[a] &= ~(1u << b);
    layerMasks_[b] &= ~(1u << a);
  }
}

bool PhysicsWorld::LayersCollide(int a, int b) const {
  return ValidLayer(a) && ValidLayer(b) && (layerMasks_[a] & (1u << b)) != 0;
}

bool PhysicsWorld::MayTouch(const Collider& a, const Collider& b) const {
  // Asked only within a step, after every collider's layer and trigger flag
  // were noted (SyncCollider) and before any hook could change them: the
  // noted ones are current, and reading them spares a visit to each object.
  return a.ObjectPtr() != b.ObjectPtr() && (a.filteredTrigger_ || b.filteredTrigger_) &&
         LayersCollide(a.filteredLayer_, b.filteredLayer_);
}

bool PhysicsWorld::MayTouch(const btCollisionObject* a, const btCollisionObject* b) const {
  const Collider* ca = ColliderOf(a);
  const Collider* cb = ColliderOf(b);
  return ca && cb && MayTouch(*ca, *cb);
}

void PhysicsWorld::Register(Collider& c) {
  if (c.world_) return;
  SceneObject& obj = c.Object();
  if (c.componentIndex_ == UINT32_MAX) {
    const auto& comps = obj.Components();
    for (size_t i = 0; i < comps.size(); ++i)
      if (comps[i].get() == &c) c.componentIndex_ = static_cast<uint32_t>(i);
  }
  if (!c.body_) {
    c.FitShape(glm::abs(c.GetTransform().LossyScale()));
    c.body_ = new btCollisionObject();
    c.body_->setCollisionShape(c.shape_);
    c.body_->setUserPointer(&c);
    c.body_->setCollisionFlags(c.body_->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
  }
  c.filteredLayer_ = obj.Layer();
  c.filteredTrigger_ = c.isTrigger;
  // Placed before it joins, so the broad phase sees it where it is.
  SyncCollider(c);
  c.boxed_ = false;
  world_->addCollisionObject(c.body_);
  c.world_ = this;
  c.slot_ = static_cast<uint32_t>(colliders_.size());
  colliders_.push_back(&c);
  c.serial_ = nextSerial_++;
  if (nextSerial_ == 0) nextSerial_ = 1;
}

void PhysicsWorld::Unregister(Collider& c) {
  if (c.world_ != this) return;
  world_->removeCollisionObject(c.body_);
  const uint32_t slot = c.slot_;
  Collider* last = colliders_.back();
  colliders_[slot] = last;
  last->slot_ = slot;
  colliders_.pop_back();
  // Its contacts end here, with no exit: a collider that is switched off or
  // whose object leaves play simply stops touching anything.
  current_.erase(std::remove_if(current_.begin(), current_.end(),
                                [&c](const Contact& k) { return k.low == &c || k.high == &c; }),
                 current_.end());
  c.world_ = nullptr;
  c.serial_ = 0;
}

void PhysicsWorld::SyncCollider(Collider& c) {
  const int layer = c.Object().Layer();
  if (layer != c.filteredLayer_ || c.isTrigger != c.filteredTrigger_) {
    c.filteredLayer_ = layer;
    c.filteredTrigger_ = c.isTrigger;
    offerAgain_ = true;
  }
  // Most colliders sit still from one step to the next: that case stays here,
  // the rest goes to PlaceCollider.
  if (c.PlacementUnchanged()) {
    const bool resized = !c.FittedAsPlaced() && c.FitShape(c.placedScale_);
    if (resized || c.body_->getCollisionShape() != c.shape_) PlaceCollider(c, true, resized);
    return;
  }
  // The scale, too, follows from the noted transforms alone.
  c.placedScale_ = glm::abs(c.GetTransform().LossyScale());
  PlaceCollider(c, false, !c.FittedAsPlaced() && c.FitShape(c.placedScale_));
}

void PhysicsWorld::PlaceCollider(Collider& c, bool unchanged, bool resized) {
  const Transform& t = c.GetTransform();
  if (c.body_->getCollisionShape() != c.shape_) {
    c.body_->setCollisionShape(c.shape_);
    resized = true;
  }
  // The place follows from the transforms up the chain and the centre alone:
  // when none of them changed, Bullet already has it.
  if (!unchanged) {
    const Vec3 p = t.TransformPoint(c.center);
    const Quat q = t.Rotation();
    // A broken transform would throw the body out of Bullet's world for good;
    // keep its last good place instead.
    if (Finite(p) && Finite(q)) {
      const btTransform place(btQuaternion(q.x, q.y, q.z, q.w), btVector3(p.x, p.y, p.z));
      // Bit for bit, so a box refresh skipped is one that would change nothing.
      if (std::memcmp(&place, &c.body_->getWorldTransform(), sizeof place) != 0) {
        c.body_->setWorldTransform(place);
        c.moved_ = true;
      }
    }
  }
  if (resized) {
    c.moved_ = true;
    // Cached contact points were measured on the old size.
    if (c.world_ && c.body_->getBroadphaseHandle())
      broadphase_->getOverlappingPairCache()->cleanProxyFromPairs(c.body_->getBroadphaseHandle(),
                                                                  dispatcher_.get());
  }
}

void PhysicsWorld::OfferOverlapsAgain() {
  offerAgain_ = false;
  // Every pair of proxies whose volumes meet, in and across Bullet's two
  // trees (the moving and the settled), as its broad phase would pair them;
  // the filter decides again and pairs already cached stay as they are.
  struct Offer final : btDbvt::ICollide {
    btOverlappingPairCache* cache = nullptr;
    void Process(const btDbvtNode* a, const btDbvtNode* b) override {
      if (a == b) return;
      cache->addOverlappingPair(static_cast<btBroadphaseProxy*>(a->data),
                                static_cast<btBroadphaseProxy*>(b->data));
    }
  };
  auto& broadphase = static_cast<btDbvtBroadphase&>(*broadphase_);
  Offer offer;
  offer.cache = broadphase.getOverlappingPairCache();
  btDbvt* sets = broadphase.m_sets;
  sets[0].collideTT(sets[0].m_root, sets[0].m_root, offer);
  sets[0].collideTT(sets[0].m_root, sets[1].m_root, offer);
  sets[1].collideTT(sets[1].m_root, sets[1].m_root, offer);
}

bool PhysicsWorld::Before(const Contact& a, const Contact& b) {
  if (a.lowObject != b.lowObject) return a.lowObject < b.lowObject;
  if (a.highObject != b.highObject) return a.highObject < b.highObject;
  if (a.lowIndex != b.lowIndex) return a.lowIndex < b.lowIndex;
  return a.highIndex < b.highIndex;
}

bool PhysicsWorld::Same(const Contact& a, const Contact& b) {
  return a.lowObject == b.lowObject && a.highObject == b.highObject && a.lowIndex == b.lowIndex &&
         a.highIndex == b.highIndex;
}

void PhysicsWorld::CollectContacts() {
  next_.clear();
  const int manifolds = dispatcher_->getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    const btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
    bool touching = false;
    for (int k = 0; k < m->getNumContacts() && !touching; ++k)
      touching = m->getContactPoint(k).getDistance() < 0;
    if (!touching) continue;
    Collider* a = ColliderOf(m->getBody0());
    Collider* b = ColliderOf(m->getBody1());
    // A manifold of a pair that stopped qualifying keeps its old points.
    if (!a || !b || a->world_ != this || b->world_ != this) continue;
    if (!MayTouch(*a, *b) || !a->IsActiveAndEnabled() || !b->IsActiveAndEnabled()) continue;
    if (b->Object().Id() < a->Object().Id()) std::swap(a, b);
    Contact k;
    k.low = a;
    k.high = b;
    k.lowObject = a->Object().Id();
    k.highObject = b->Object().Id();
    k.lowIndex = a->componentIndex_;
    k.highIndex = b->componentIndex_;
    k.lowSerial = a->serial_;
    k.highSerial = b->serial_;
    next_.push_back(k);
  }
  std::sort(next_.begin(), next_.end(), Before);
  next_.erase(std::unique(next_.begin(), next_.end(), Same), next_.end());
}

void PhysicsWorld::Step(float /*dt*/) {
  for (Collider* c : colliders_) SyncCollider(*c);
  world_->performDiscreteCollisionDetection();
  CollectContacts();

  // Both lists are sorted: one walk gives the new pairs and the gone ones in
  // pair order.
  events_.clear();
  size_t i = 0, j = 0;
  while (i < current_.size() || j < next_.size()) {
    if (j == next_.size() || (i < current_.size() && Before(current_[i], next_[j]))) {
      events_.push_back({current_[i++], false});
    } else if (i == current_.size() || Before(next_[j], current_[i])) {
      events_.push_back({next_[j++], true});
    } else {
      ++i;
      ++j;
    }
  }
  current_.swap(next_);

  // Hooks may switch colliders off (which also drops their pairs from
  // current_) or on; each event checks that its pair still stands.
  for (size_t e = 0; e < events_.size(); ++e) Deliver(events_[e]);
}

bool PhysicsWorld::StillStands(const Contact& c) const {
  return c.low->serial_ == c.lowSerial && c.high->serial_ == c.highSerial && c.low->IsActiveAndEnabled() &&
         c.high->IsActiveAndEnabled();
}

void PhysicsWorld::Deliver(const Event& e) {
  const Contact& c = e.contact;
  if (!StillStands(c)) return;
  Notify(c.low->Object(), *c.high, c, e.enter);
  Notify(c.high->Object(), *c.low, c, e.enter);
}

void PhysicsWorld::Notify(SceneObject& receiver, Collider& other, const Contact& contact, bool enter) {
  const auto& comps = receiver.Components();
  // Components added by a hook hear the next contact, not this one.
  const size_t n = comps.size();
  for (size_t i = 0; i < n; ++i) {
    // A hook that ended the contact (a missile that died of it) ends the
    // event for everyone after it.
    if (!StillStands(contact)) return;
    auto* b = ComponentCast<Behaviour>(comps[i].get());
    if (!b || !b->created_ || b->destroyed_) continue;
    try {
      if (enter) {
        b->OnTriggerEnter(other);
      } else {
        b->OnTriggerExit(other);
      }
    } catch (const std::exception& ex) {
      LogError("Trigger hook on '{}' failed: {}", receiver.Name(), ex.what());
    }
  }
}

}  // namespace engine
