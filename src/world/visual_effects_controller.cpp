// SPDX-License-Identifier: MIT
#include "world/visual_effects_controller.h"

#include <algorithm>

#include "engine/log.h"
#include "engine/particle_system.h"
#include "engine/scene_object.h"
#include "engine/transform.h"

namespace contrail {

void VisualEffectsController::OnStart() {
  if (!source_ && !lookedUp_) {
    gameMode = GameModeSpawnables::On(Object());
    lookedUp_ = true;
  }
}

SpawnableSource* VisualEffectsController::Source() {
  if (source_) return source_;
  // An explosion asked for before the start hook still finds the game mode.
  if (!lookedUp_ && ObjectPtr()) {
    gameMode = GameModeSpawnables::On(Object());
    lookedUp_ = true;
  }
  return &gameMode;
}

void VisualEffectsController::Explode(GameplayObjectType EffectType, engine::SceneObject* target) {
  engine::SceneObject* effect = Source()->ObtainSpawnable(EffectType);
  if (!effect) {
    engine::LogError("VisualEffectsController: no effect of kind {} to show", ToString(EffectType));
    return;
  }
  if (target) effect->GetTransform().SetPosition(target->GetTransform().Position());
  if (shown) shown(EffectType, effect->GetTransform().Position());

  float duration = 0.0f;
  auto* particles = effect->GetComponent<engine::ParticleSystem>();
  if (!particles) particles = effect->GetComponentInChildren<engine::ParticleSystem>();
  if (particles) {
    // Rewound first, so nothing of the effect's last use is still on screen.
    particles->Simulate(0.0f, true, true);
    particles->Play();
    duration = particles->duration;
  }

  // The object came back by another path while an earlier return was still
  // pending (a reset of the field, say), and has now been handed out again:
  // that stale return must not cut the new effect short.
  auto stale =
      std::find_if(pending_.begin(), pending_.end(), [effect](const auto& p) { return p.first == effect; });
  if (stale != pending_.end()) {
    StopRoutine(stale->second);
    pending_.erase(stale);
  }

  const engine::RoutineId id = StartRoutine(PoolBackOnEndEffect(effect, duration));
  if (id == 0) {
    // No routine can run on an inactive controller: give the effect back now
    // rather than leave it out of its pool for good.
    Source()->FreeSpawnable(effect);
    return;
  }
  // A zero-length wait still ends on a later frame, so the routine is pending here.
  pending_.emplace_back(effect, id);
}

engine::Routine VisualEffectsController::PoolBackOnEndEffect(engine::SceneObject* effect, float duration) {
  co_await engine::WaitSeconds{duration};
  Forget(effect);
  Source()->FreeSpawnable(effect);
}

void VisualEffectsController::Forget(engine::SceneObject* effect) {
  auto it =
      std::find_if(pending_.begin(), pending_.end(), [effect](const auto& p) { return p.first == effect; });
  if (it != pending_.end()) pending_.erase(it);
}

}  // namespace contrail
