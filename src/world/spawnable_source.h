// SPDX-License-Identifier: MIT
#pragma once
/// Where the obstacle field and the effects get their pooled objects from and
/// give them back: the game mode's pools, or a stand-in in a test scene.

#include "core/gameplay_object_type.h"

namespace engine {
class SceneObject;
}

namespace contrail {

class GameMode;

class SpawnableSource {
 public:
  virtual ~SpawnableSource() = default;
  /// An active object of `type`, with its colliders on; null when the kind has
  /// no pool.
  virtual engine::SceneObject* ObtainSpawnable(GameplayObjectType type) = 0;
  /// Back into its pool at once; harmless for an object that is not out.
  virtual void FreeSpawnable(engine::SceneObject* obj) = 0;
};

/// The game mode's pools seen as a source; the game mode itself is not owned.
class GameModeSpawnables final : public SpawnableSource {
 public:
  explicit GameModeSpawnables(GameMode* gameMode = nullptr) : gameMode_(gameMode) {}
  /// The game mode on `obj` (none when `obj` has no game mode).
  static GameModeSpawnables On(const engine::SceneObject& obj);
  GameMode* GetGameMode() const { return gameMode_; }

  engine::SceneObject* ObtainSpawnable(GameplayObjectType type) override;
  void FreeSpawnable(engine::SceneObject* obj) override;

 private:
  GameMode* gameMode_;
};

}  // namespace contrail
