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

class EnemyCharacter : public Character {
 public:
  /// The own object's colliders, its model switch; found in the start hook.
  std::vector<engine::Collider*> colliders;
  ActiveModel* activeModel = nullptr;

  void HandleDeath() override;

  void VisitReferences(engine::ReferenceVisitor& v) override {
    Character::VisitReferences(v);
    v(colliders);
    v(activeModel);
  }

 protected:
  void OnStart() override;

  ENGINE_COMPONENT(EnemyCharacter)
};

}  // namespace contrail
