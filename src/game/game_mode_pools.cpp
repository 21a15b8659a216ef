// SPDX-License-Identifier: MIT
// GameMode's pools: one per spawnable kind, handing objects out for play and
// taking them back, at once or after a delay.

#include <algorithm>

#include "core/game_events_system.h"
#include "core/poolable.h"
#include "core/spawnable_object.h"
#include "engine/collider.h"
#include "engine/log.h"
#include "engine/scene_object.h"
#include "game/active_model.h"
#include "game/character.h"
#include "game/game_mode.h"
#include "game/interactable.h"
#include "missiles/follow_target_task.h"

namespace contrail {

// ---------------------------------------------------------------------------
// Pools

engine::SceneObject* GameMode::ObtainSpawnable(GameplayObjectType type) {
  auto it = PoolsDict.find(type);
  if (it == PoolsDict.end()) {
    engine::LogError("GameMode: no pool of kind {}", ToString(type));
    return nullptr;
  }
  engine::SceneObject* obj = it->second.Obtain();
  if (!obj) return nullptr;
  // Counted before anything else touches the object, so a delayed return left over from an earlier
  // stay already sees a different number.
  ++handOuts[obj];
  obj->SetActive(true);
  if (auto* model = obj->GetComponent<ActiveModel>()) model->Set(true);
  // A death removes this handler and a touch removes the one below, so both are added anew at each
  // hand-out.
  if (auto* character = obj->GetComponent<Character>()) Subscribe(character, true);
  if (auto* interactable = obj->GetComponent<Interactable>())
    interactable->InteractionEvent.Add(Interactable::OnInteraction::From<&GameMode::OnInteraction>(this));
  colliderScratch.clear();
  obj->GetComponents(colliderScratch);
  // FreeSpawnable and an enemy's death switch colliders off, so a reused object needs them on
  // again.
  for (auto* collider : colliderScratch) collider->SetEnabled(true);
  // The hooks run last, on an object that is already active and wired up. Walking by index keeps
  // the loop valid if a hook adds a component.
  const auto& components = obj->Components();
  for (size_t i = 0; i < components.size(); ++i) {
    if (auto* poolable = dynamic_cast<Poolable*>(components[i].get())) {
      poolable->OnObtain();
      poolable->ResetDefault();
    }
  }
  return obj;
}

void GameMode::FreeSpawnable(engine::SceneObject* obj) {
  if (!obj) return;
  auto* spawnable = obj->GetComponent<SpawnableObject>();
  if (!spawnable) return;
  auto it = PoolsDict.find(spawnable->type);
  if (it == PoolsDict.end()) return;
  Pool& pool = it->second;
  // An object returned twice stops here the second time, so its OnFree hooks and the event below
  // run once per stay.
  if (std::find(pool.spawnedObjects.begin(), pool.spawnedObjects.end(), obj) == pool.spawnedObjects.end())
    return;

  if (auto* interactable = obj->GetComponent<Interactable>())
    interactable->InteractionEvent.Remove(Interactable::OnInteraction::From<&GameMode::OnInteraction>(this));
  if (auto* character = obj->GetComponent<Character>()) Subscribe(character, false);
  const auto& components = obj->Components();
  for (size_t i = 0; i < components.size(); ++i)
    if (auto* poolable = dynamic_cast<Poolable*>(components[i].get())) poolable->OnFree();
  if (auto* homing = obj->GetComponent<FollowTargetTask>()) homing->Pause();
  colliderScratch.clear();
  obj->GetComponents(colliderScratch);
  for (auto* collider : colliderScratch) collider->SetEnabled(false);
  pool.Free(obj);
  // Raised after the pool has the object back. The shared collider list is no longer in use by
  // now, so a listener may return further objects through this method.
  GameEventsSystem<GameDataKeys, engine::SceneObject*>::Instance().Raise(GameDataKeys::ObjectReturnedToPool,
                                                                         obj);
}

void GameMode::Free(engine::SceneObject* obj, float delay) { StartRoutine(PoolRoutine(obj, delay)); }

engine::Routine GameMode::PoolRoutine(engine::SceneObject* obj, float delay) {
  // Taken before the wait. If the count is 3 here and the object is returned and handed out again
  // meanwhile, it is 4 afterwards and nothing happens. If it was only returned, the count still
  // matches and FreeSpawnable ignores it.
  const uint32_t handOut = HandOutCount(obj);
  co_await engine::WaitSeconds{delay};
  FreeSpawnableIfStillOut(obj, handOut);
}

// An object never handed out gives 0, which no hand-out shares, as the first one counts as 1.
uint32_t GameMode::HandOutCount(const engine::SceneObject* obj) const {
  auto it = handOuts.find(obj);
  return it == handOuts.end() ? 0 : it->second;
}

void GameMode::FreeSpawnableIfStillOut(engine::SceneObject* obj, uint32_t handOut) {
  // A return that was meant for an earlier stay in play leaves the object alone.
  if (HandOutCount(obj) != handOut) return;
  FreeSpawnable(obj);
}

}  // namespace contrail
