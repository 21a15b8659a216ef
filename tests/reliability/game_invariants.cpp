// SPDX-License-Identifier: MIT
#include "reliability/game_invariants.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "core/game_data_keys.h"
#include "core/game_events_system.h"
#include "core/pool.h"
#include "core/spawnable_object.h"
#include "engine/preferences.h"
#include "engine/scene.h"
#include "engine/transform.h"
#include "game/character.h"
#include "game/game_mode.h"
#include "missiles/enemy_detector.h"
#include "missiles/spawn_enemy_controller.h"
#include "store/billing_info_data.h"
#include "store/strore_controller.h"
#include "world/obstacles_controller.h"
#include "world/sound_manager.h"
#include "world/tile_controller.h"

namespace contrail::test {

namespace {

using PurchaseChannel = GameEventsSystem<StoreEvents, int32_t>;

bool Contains(const std::vector<engine::SceneObject*>& list, const engine::SceneObject* obj) {
  return std::find(list.begin(), list.end(), obj) != list.end();
}

// Accepts null so that a check can still name the object it complains about; CheckMissiles and
// CheckPointers pass null here when a list entry is empty.
std::string NameOf(const engine::SceneObject* obj) { return obj ? obj->Name() : std::string("(null)"); }

// False as soon as one component is NaN or infinite.
bool Finite(const engine::Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

/// The pool that handed `obj` out, if any.
const Pool* HandedOutBy(const GameMode& mode, const engine::SceneObject* obj) {
  // Searches only the handed-out lists, so an object that has gone back to its pool's free list
  // gives null, just like one that no pool knows. The result points into PoolsDict itself; the
  // callers here use it only as a yes or no.
  for (const auto& [type, pool] : mode.PoolsDict)
    if (Contains(pool.spawnedObjects, obj)) return &pool;
  return nullptr;
}

// Checks one pool by itself. Both loops share one set, so an object may appear once across the two
// lists together: being handed out and free at the same time is caught by the second loop, as is a
// repeat within the free list.
void CheckPool(const char* what, const Pool& pool, std::vector<std::string>& out) {
  std::set<const engine::SceneObject*> seen;
  for (const engine::SceneObject* obj : pool.spawnedObjects) {
    if (!obj) {
      out.push_back(fmt::format("{} pool lists a null object", what));
      continue;
    }
    if (!seen.insert(obj).second) out.push_back(fmt::format("{} pool lists {} twice", what, NameOf(obj)));
  }
  for (const engine::SceneObject* obj : pool.freeObjects) {
    if (!obj) {
      out.push_back(fmt::format("{} pool lists a null free object", what));
      continue;
    }
    if (!seen.insert(obj).second)
      out.push_back(fmt::format("{} pool lists {} as handed out and free, or free twice", what, NameOf(obj)));
    // Looks at the object's own flag, not its parents': a free object under an inactive parent
    // must still be switched off itself.
    if (obj->ActiveSelf()) out.push_back(fmt::format("{} pool has {} free but active", what, NameOf(obj)));
  }
}

}  // namespace

// Records the balance and starts counting coins and purchases from this moment, so CheckBalance
// can only account for changes made after construction. The session is held by reference and both
// handlers are bound to this object, so the session must outlive it.
GameInvariants::GameInvariants(app::GameSession& session) : session_(session) {
  startBalance_ = session_.Runtime().GetPreferences().GetInt(ToString(GameDataKeys::Coin));
  session_.Runtime().GetAudio().oneShots.Add(
      engine::Delegate<const engine::OneShot&>::From<&GameInvariants::OnOneShot>(this));
  PurchaseChannel::Instance().Subscribe(StoreEvents::ItemPurchased,
                                        PurchaseChannel::Handler::From<&GameInvariants::OnPurchased>(this));
}

// Removes the same method and object pairs that the constructor added. The purchase channel is
// reached through a shared instance rather than the session, and a handler left there would be
// called on a destroyed object.
GameInvariants::~GameInvariants() {
  session_.Runtime().GetAudio().oneShots.Remove(
      engine::Delegate<const engine::OneShot&>::From<&GameInvariants::OnOneShot>(this));
  PurchaseChannel::Instance().UnSubscribe(StoreEvents::ItemPurchased,
                                          PurchaseChannel::Handler::From<&GameInvariants::OnPurchased>(this));
}

void GameInvariants::OnOneShot(const engine::OneShot& shot) {
  // The coin clip plays exactly once for every coin the plane collects.
  const SoundManager* sound = session_.Scene().sound;
  // Clips are compared by address, so only the very clip object held by the sound manager counts
  // as a coin.
  if (sound && sound->coin && &shot.clip == sound->coin.get()) ++coinsCollected_;
}

void GameInvariants::OnPurchased(int32_t storePosition) {
  const StroreController* store = session_.Scene().store;
  // Counted before the guards, so a purchase whose price cannot be looked up still shows here
  // while pricesPaid_ stays as it was.
  ++purchases_;
  if (!store || !store->_billingData) return;
  const auto& list = store->_billingData->BillingData;
  // The sign is tested before the cast, because a negative position would turn into a huge
  // unsigned index.
  if (storePosition >= 0 && static_cast<size_t>(storePosition) < list.size())
    pricesPaid_ += list[static_cast<size_t>(storePosition)].Price;
}

// Runs every check even after one has failed and returns one message per broken rule; an empty
// result means all of them held. Nothing is reset, so it can be called repeatedly during a
// session, with the coin and price totals still running from construction.
std::vector<std::string> GameInvariants::Check() {
  std::vector<std::string> out;
  CheckPools(out);
  CheckField(out);
  CheckMissiles(out);
  CheckPointers(out);
  CheckObjects(out);
  CheckBalance(out);
  return out;
}

void GameInvariants::CheckPools(std::vector<std::string>& out) {
  const GameMode* mode = session_.Scene().gameMode;
  if (!mode) return;
  for (const auto& [type, pool] : mode->PoolsDict) CheckPool(ToString(type), pool, out);
  // No object belongs to two pools.
  std::set<const engine::SceneObject*> all;
  for (const auto& [type, pool] : mode->PoolsDict) {
    for (const auto* list : {&pool.spawnedObjects, &pool.freeObjects})
      for (const engine::SceneObject* obj : *list)
        if (obj && !all.insert(obj).second) out.push_back(fmt::format("{} is in two pools", NameOf(obj)));
  }
  // These two pools are reached through their owners, either of which may be absent. They get the
  // single-pool checks but take no part in the comparison across pools above.
  if (const EnemyDetector* detector = session_.Scene().detector)
    if (const Pool* pointers = detector->PointersPool()) CheckPool("pointer", *pointers, out);
  if (const TileController* tiles = session_.Scene().tiles)
    if (const Pool* pool = tiles->TilesPool()) CheckPool("tile", *pool, out);
}

void GameInvariants::CheckField(std::vector<std::string>& out) {
  const ObstaclesController* field = session_.Scene().obstacles;
  const GameMode* mode = session_.Scene().gameMode;
  if (!field || !mode) return;
  // Recounts the listed obstacles by type and compares that with the field's own counter. If the
  // counter says 3 and the list holds 2 of that type, the mismatch is reported; a count equal to
  // maxCount is still allowed.
  for (const SpawnData& data : field->spawnablesData) {
    int32_t listed = 0;
    for (const engine::SceneObject* obj : field->SpawnedObstacles()) {
      const auto* spawnable = obj ? obj->GetComponent<SpawnableObject>() : nullptr;
      if (spawnable && spawnable->type == data.type) ++listed;
    }
    const int32_t counted = field->CountOf(data.type);
    if (counted != listed)
      out.push_back(fmt::format("field counts {} of {} but lists {}", counted, ToString(data.type), listed));
    if (counted > data.maxCount)
      out.push_back(fmt::format("field holds {} of {}, above its maximum {}", counted, ToString(data.type),
                                data.maxCount));
  }
  for (const engine::SceneObject* obj : field->SpawnedObstacles())
    if (!HandedOutBy(*mode, obj))
      out.push_back(fmt::format("field lists {}, which no pool handed out", NameOf(obj)));
}

void GameInvariants::CheckMissiles(std::vector<std::string>& out) {
  const SpawnEnemyController* spawner = session_.Scene().spawner;
  const GameMode* mode = session_.Scene().gameMode;
  if (!spawner || !mode) return;
  if (static_cast<int32_t>(spawner->spawnedObjects.size()) > spawner->maxEnemyCount)
    out.push_back(fmt::format("spawner lists {} missiles, above its maximum {}",
                              spawner->spawnedObjects.size(), spawner->maxEnemyCount));
  for (const engine::SceneObject* missile : spawner->spawnedObjects) {
    // Skips to the next entry because the component lookup below needs a real object.
    if (!missile || !missile->ActiveInHierarchy()) {
      out.push_back(fmt::format("spawner lists {}, which is not in play", NameOf(missile)));
      continue;
    }
    const auto* character = missile->GetComponent<Character>();
    // A missile without a Character is reported as dead too.
    if (!character || !character->IsAlive())
      out.push_back(fmt::format("spawner lists {}, which is dead", NameOf(missile)));
    if (!HandedOutBy(*mode, missile))
      out.push_back(fmt::format("spawner lists {}, which no pool handed out", NameOf(missile)));
  }
}

// Checks the link both ways: each tracked entry must have a missile that is active and handed out,
// and each handed-out pointer must belong to a tracked entry. With three pointers handed out and
// two tracked, the second half reports the third.
void GameInvariants::CheckPointers(std::vector<std::string>& out) {
  const EnemyDetector* detector = session_.Scene().detector;
  const GameMode* mode = session_.Scene().gameMode;
  if (!detector || !mode) return;
  for (const auto& tracked : detector->TrackedEnemies()) {
    const engine::SceneObject* missile = tracked.Enemy();
    if (!missile || !missile->ActiveInHierarchy() || !HandedOutBy(*mode, missile))
      out.push_back(
          fmt::format("pointer {} has no missile in play ({})", NameOf(tracked.Pointer()), NameOf(missile)));
  }
  if (const Pool* pointers = detector->PointersPool()) {
    for (const engine::SceneObject* pointer : pointers->spawnedObjects) {
      const auto& tracked = detector->TrackedEnemies();
      const bool owned =
          std::any_of(tracked.begin(), tracked.end(), [&](const auto& t) { return t.Pointer() == pointer; });
      if (!owned) out.push_back(fmt::format("pointer {} is handed out for no missile", NameOf(pointer)));
    }
  }
}

void GameInvariants::CheckObjects(std::vector<std::string>& out) {
  for (const engine::SceneObject* obj : session_.Runtime().GetScene().Objects()) {
    if (!Finite(obj->GetTransform().Position()))
      out.push_back(fmt::format("{} is at a position that is not finite", NameOf(obj)));
    if (const auto* character = obj->GetComponent<Character>()) {
      // Both ends are allowed: with a default health of 3, values 0 to 3 pass, while -1 and 4 are
      // reported.
      if (character->currentHealth < 0 || character->currentHealth > character->defaultHealth)
        out.push_back(fmt::format("{} has health {} outside 0 … {}", NameOf(obj), character->currentHealth,
                                  character->defaultHealth));
    }
  }
}

// Each collected coin adds exactly one. Starting at 100, with 7 coins collected and 50 paid, the
// preferences must hold 57 at the time of the call.
void GameInvariants::CheckBalance(std::vector<std::string>& out) {
  const int64_t stored = session_.Runtime().GetPreferences().GetInt(ToString(GameDataKeys::Coin));
  const int64_t expected = startBalance_ + coinsCollected_ - pricesPaid_;
  if (stored != expected)
    out.push_back(fmt::format("stored balance {} is not {} + {} collected - {} paid", stored, startBalance_,
                              coinsCollected_, pricesPaid_));
}

}  // namespace contrail::test
