#include "world/spawnable_source.h"

#include "engine/scene_object.h"

#if __has_include("game/game_mode.h")
#include "game/game_mode.h"
#define CONTRAIL_WORLD_HAS_GAME_MODE 1
#endif

namespace contrail {

#ifdef CONTRAIL_WORLD_HAS_GAME_MODE
GameModeSpawnables GameModeSpawnables::On(const engine::SceneObject& obj) {
  return GameModeSpawnables(obj.GetComponent<GameMode>());
}

engine::SceneObject* GameModeSpawnables::ObtainSpawnable(GameplayObjectType type) {
  return gameMode_ ? gameMode_->ObtainSpawnable(type) : nullptr;
}

void GameModeSpawnables::FreeSpawnable(engine::SceneObject* obj) {
  if (gameMode_) gameMode_->FreeSpawnable(obj);
}
#else
GameModeSpawnables GameModeSpawnables::On(const engine::SceneObject&) { return GameModeSpawnables(); }
engine::SceneObject* GameModeSpawnables::ObtainSpawnable(GameplayObjectType) { return nullptr; }
void GameModeSpawnables::FreeSpawnable(engine::SceneObject*) {}
#endif

}  // namespace contrail
