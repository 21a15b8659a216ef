// SPDX-License-Identifier: MIT
#include "world/spawnable_source.h"

#include "engine/scene_object.h"
#include "game/game_mode.h"

namespace contrail {

GameModeSpawnables GameModeSpawnables::On(const engine::SceneObject& obj) {
  return GameModeSpawnables(obj.GetComponent<GameMode>());
}

// Null without a game mode: the placing routine reports it and tries again, while RestartField
// stops filling that kind.
engine::SceneObject* GameModeSpawnables::ObtainSpawnable(GameplayObjectType type) {
  return gameMode_ ? gameMode_->ObtainSpawnable(type) : nullptr;
}

// Without a game mode the return does nothing.
void GameModeSpawnables::FreeSpawnable(engine::SceneObject* obj) {
  if (gameMode_) gameMode_->FreeSpawnable(obj);
}

}  // namespace contrail
