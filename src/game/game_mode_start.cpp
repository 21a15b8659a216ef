// SPDX-License-Identifier: MIT
// A game's start: everything the simulation reads goes back to the state that
// the game's seed alone decides, so a game plays the same whether it is the
// run's first or its hundredth, and a replay re-simulates it alone.

#include "core/spawnable_object.h"
#include "engine/random.h"
#include "engine/rigidbody.h"
#include "engine/runtime.h"
#include "engine/scene.h"
#include "engine/scene_object.h"
#include "flight/engine.h"
#include "flight/follow_transform.h"
#include "flight/position_state.h"
#include "game/character.h"
#include "game/game_mode.h"
#include "missiles/spawn_enemy_controller.h"
#include "world/obstacles_controller.h"

namespace contrail {

void GameMode::SetNextGameSeed(uint64_t seed) {
  nextGameSeed_ = seed;
  hasNextGameSeed_ = true;
}

void GameMode::ResetToGameStart(uint64_t seed) {
  engine::Runtime& rt = engine::Runtime::Get();
  // The missiles first: dismissing them starts delayed returns, which the
  // pools' own reset below makes moot.
  if (spawnEnemyController) spawnEnemyController->ResetDefaults();
  for (auto& [type, pool] : PoolsDict) {
    // Returning an object may make listeners return others; walk by index.
    for (size_t i = pool.spawnedObjects.size(); i-- > 0;)
      if (i < pool.spawnedObjects.size()) FreeSpawnable(pool.spawnedObjects[i]);
  }
  StopAllRoutines();
  for (auto& [type, pool] : PoolsDict) pool.SortFreeByAge();

  if (Player) {
    auto& transform = Player->GetTransform();
    transform.SetPosition(engine::Vec3(0.0f));
    transform.SetEulerAngles(engine::Vec3(0.0f));
    if (auto* body = Player->GetComponent<engine::Rigidbody>()) {
      body->MovePosition(engine::Vec3(0.0f));
      body->MoveRotation(engine::Quat(1, 0, 0, 0));
    }
    Player->SetActive(true);
    if (auto* eng = Player->GetComponent<Engine>()) eng->ResetMotion(eng->CruisingSpeed());
  }
  if (CameraFollower) {
    if (auto* view = CameraFollower->Object().GetComponent<PositionState>()) view->SettleAtMenuView();
    CameraFollower->Snap();
  }
  rt.GetScene().ResetPhysicsPhase();
  onGameBegan.Invoke(gamesBegun_, seed);
  if (PlayerCharacter) PlayerCharacter->ResetDefault();

  rt.GetRandom().Seed(seed);
  if (obstaclesController) obstaclesController->RestartField();
  if (spawnEnemyController) spawnEnemyController->RestartSpawning();
}

}  // namespace contrail
