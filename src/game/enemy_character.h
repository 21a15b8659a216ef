// SPDX-License-Identifier: MIT
#pragma once
/// A missile's character: on death it also switches off its colliders and
/// shows its wrecked model, after every listener of the death has run.

#include <vector>

#include "game/character.h"

namespace engine {
class Collider;
}

namespace contrail {

class ActiveModel;
class FollowTargetTask;

class EnemyCharacter : public Character {
 public:
  /// The own object's colliders, its homing and its model switch; found in
  /// the start hook (homing and model may be absent).
  std::vector<engine::Collider*> colliders;
  FollowTargetTask* followTargetTask = nullptr;
  ActiveModel* activeModel = nullptr;

  void HandleDeath() override;

  void VisitReferences(engine::ReferenceVisitor& v) override {
    Character::VisitReferences(v);
    v(colliders);
    v(followTargetTask);
    v(activeModel);
  }

 protected:
  void OnStart() override;

  ENGINE_COMPONENT(EnemyCharacter)
};

}  // namespace contrail
