// SPDX-License-Identifier: MIT
#include "missiles/spawn_enemy_controller.h"

#include <algorithm>
#include <stdexcept>

#include "core/character_event.h"
#include "core/game_events_system.h"
#include "engine/log.h"
#include "engine/scene_object.h"

namespace contrail {

ITimeManager* SpawnEnemyController::TimeManager() {
  if (!timeManager) {
    for (auto& c : Object().Components())
      if (auto* t = dynamic_cast<ITimeManager*>(c.get())) {
        timeManager = t;
        break;
      }
  }
  return timeManager;
}

void SpawnEnemyController::OnStart() {
  if (!TimeManager()) throw std::runtime_error("TimeManager in object spawner can't be null!");
  for (auto& c : Object().Components()) {
    if (!poolManager) poolManager = dynamic_cast<IPoolManager*>(c.get());
    if (!spawnMethod) spawnMethod = dynamic_cast<ISpawnMethod<SpawnObjectData>*>(c.get());
  }
  if (!poolManager) engine::LogError("SpawnEnemyController: no IPoolManager on {}", Object().Name());
  if (!spawnMethod) engine::LogError("SpawnEnemyController: no spawn method on {}", Object().Name());
  GameEventsSystem<CharacterEvent, engine::SceneObject*>::Instance().Subscribe(
      CharacterEvent::CharacterDied,
      engine::Delegate<engine::SceneObject*>::From<&SpawnEnemyController::RemoveObjectRequest>(this));
  StartRoutine(SpawnRoutine());
}

void SpawnEnemyController::OnDestroy() {
  // The bus outlives every scene object; a dead spawner must not be called.
  if (!HasStarted()) return;
  GameEventsSystem<CharacterEvent, engine::SceneObject*>::Instance().UnSubscribe(
      CharacterEvent::CharacterDied,
      engine::Delegate<engine::SceneObject*>::From<&SpawnEnemyController::RemoveObjectRequest>(this));
}

engine::Routine SpawnEnemyController::SpawnRoutine() {
  for (;;) {
    if (isSpawnEnabled && static_cast<int32_t>(spawnedObjects.size()) < maxEnemyCount) SpawnOne();
    co_await engine::WaitSeconds{intervalBetweenSpawns};
  }
}

void SpawnEnemyController::SpawnOne() {
  if (!spawnMethod || !poolManager) return;
  const SpawnObjectData data = spawnMethod->SelectSpawnData(spawnObjectDatas);
  // An empty list, or a draw above the rounded total of the weights, yields the
  // default record, whose kind is the plane's and has no pool: skip this pass.
  if (data.type == GameplayObjectType::Player) {
    if (!reportedNoMissileType) {
      reportedNoMissileType = true;
      engine::LogError("No missile type to spawn");
    }
    return;
  }
  const engine::Vec3 position = spawnMethod->GetSpawnPosition(data);
  engine::SceneObject* missile = poolManager->Obtain(data.type);
  if (!missile) return;
  missile->GetTransform().SetPosition(position);
  // Room for as many missiles as the cap allows, made with the first one, so
  // that a new high of missiles in play does not reach the heap.
  if (maxEnemyCount > 0 && spawnedObjects.capacity() < static_cast<size_t>(maxEnemyCount))
    spawnedObjects.reserve(static_cast<size_t>(maxEnemyCount));
  spawnedObjects.push_back(missile);
}

void SpawnEnemyController::RemoveObjectRequest(engine::SceneObject* obj) {
  auto it = std::find(spawnedObjects.begin(), spawnedObjects.end(), obj);
  if (it != spawnedObjects.end()) spawnedObjects.erase(it);
  if (poolManager) poolManager->Free(obj, durationThatObjectLastInSceneAfterDismissRequest);
}

void SpawnEnemyController::RestartSpawning() {
  if (!HasStarted()) return;
  StopAllRoutines();
  StartRoutine(SpawnRoutine());
}

void SpawnEnemyController::ResetDefaults() {
  isSpawnEnabled = false;
  // Each removal changes the list; walk a copy (kept, with room for the
  // whole list, to avoid allocating).
  if (dismissScratch.capacity() < spawnedObjects.capacity())
    dismissScratch.reserve(spawnedObjects.capacity());
  dismissScratch.assign(spawnedObjects.begin(), spawnedObjects.end());
  for (auto* obj : dismissScratch) RemoveObjectRequest(obj);
  dismissScratch.clear();
}

}  // namespace contrail
