// SPDX-License-Identifier: MIT
#pragma once
/// Shows a pooled particle effect (an explosion, a coin pickup) where something
/// happened, and gives it back to its pool when the effect's duration is over.

#include <functional>
#include <utility>
#include <vector>

#include "core/gameplay_object_type.h"
#include "engine/behaviour.h"
#include "engine/math.h"
#include "world/spawnable_source.h"

namespace engine {
class SceneObject;
}

namespace contrail {

class VisualEffectsController : public engine::Behaviour {
 public:
  VisualEffectsController() = default;
  /// A copy has no effects out and finds its own game mode.
  VisualEffectsController(const VisualEffectsController& other) : engine::Behaviour(other) {}

  /// Takes an effect of kind `EffectType` out of its pool, puts it where
  /// `target` is now (it does not follow), replays its particles from the
  /// start and returns it after the particle system's duration.
  void Explode(GameplayObjectType EffectType, engine::SceneObject* target);

  /// Returns `effect` to its pool after `duration` seconds.
  engine::Routine PoolBackOnEndEffect(engine::SceneObject* effect, float duration);

  /// Uses `source` instead of the game mode on the own object (test scenes).
  void SetSpawnableSource(SpawnableSource* source) { source_ = source; }

  /// Told of each effect as it starts, with where it plays: what the player
  /// feels of it (the camera's shake, a flash) is drawn only, never traced.
  std::function<void(GameplayObjectType, engine::Vec3)> shown;

  /// Effects out of their pools and waiting to go back.
  size_t PendingCount() const { return pending_.size(); }

 protected:
  void OnStart() override;

 private:
  SpawnableSource* Source();
  void Forget(engine::SceneObject* effect);

  GameModeSpawnables gameMode;
  SpawnableSource* source_ = nullptr;
  bool lookedUp_ = false;
  /// Each effect out of its pool with the routine that will return it.
  std::vector<std::pair<engine::SceneObject*, engine::RoutineId>> pending_;

  ENGINE_COMPONENT(VisualEffectsController)
};

}  // namespace contrail
