// SPDX-License-Identifier: MIT
#pragma once
/// Keeps a bounded number of missiles in play while spawning is on: one spawn
/// attempt per interval, and dead missiles go back to the pools after a delay.

#include <cstdint>
#include <vector>

#include "core/i_pool_manager.h"
#include "engine/behaviour.h"
#include "engine/reference_visitor.h"
#include "missiles/i_spawn_method.h"
#include "missiles/i_time_manager.h"
#include "missiles/spawn_object_data.h"

namespace engine {
class SceneObject;
}

namespace contrail {

class SpawnEnemyController : public engine::Behaviour {
 public:
  /// Maximum count of objects to be spawned.
  int32_t maxEnemyCount = 9;
  /// Interval between spawns, seconds.
  float intervalBetweenSpawns = 3.0f;
  /// How long a dismissed missile stays in the scene before its pool takes it.
  float durationThatObjectLastInSceneAfterDismissRequest = 3.0f;
  std::vector<SpawnObjectData> spawnObjectDatas;

  /// Missiles placed and not yet dismissed.
  std::vector<engine::SceneObject*> spawnedObjects;

  bool IsSpawnEnabled() const { return isSpawnEnabled; }
  void SetIsSpawnEnabled(bool value) { isSpawnEnabled = value; }

  /// Forgets the object and hands it back to the pools after the delay.
  void RemoveObjectRequest(engine::SceneObject* obj);
  /// Switches spawning off and dismisses every tracked missile.
  void ResetDefaults();
  /// Begins the spawn cycle anew from now (a game's start).
  void RestartSpawning();
  /// The game time source on the own object, looked up on first use.
  ITimeManager* TimeManager();

  void VisitReferences(engine::ReferenceVisitor& v) override {
    v(spawnedObjects);
    v.Interface(timeManager);
    v.Interface(poolManager);
    v.Interface(spawnMethod);
  }

 protected:
  void OnStart() override;
  void OnDestroy() override;

 private:
  engine::Routine SpawnRoutine();
  void SpawnOne();

  ITimeManager* timeManager = nullptr;
  IPoolManager* poolManager = nullptr;
  ISpawnMethod<SpawnObjectData>* spawnMethod = nullptr;
  bool isSpawnEnabled = false;
  bool reportedNoMissileType = false;
  std::vector<engine::SceneObject*> dismissScratch;

  ENGINE_COMPONENT(SpawnEnemyController)
};

}  // namespace contrail
