// SPDX-License-Identifier: MIT
#pragma once
/// Something in the field that reacts to being touched (a cloud, a coin, a
/// pickup): reports each touch to its handlers with the effect to play.

#include "core/gameplay_object_type.h"
#include "engine/behaviour.h"
#include "engine/delegate.h"
#include "engine/reference_visitor.h"

namespace engine {
class SceneObject;
}

namespace contrail {

class Interactable : public engine::Behaviour {
 public:
  /// (interactableObject, the touching object, EffectType).
  using OnInteraction = engine::Delegate<engine::SceneObject*, engine::SceneObject*, GameplayObjectType>;

  engine::MulticastDelegate<engine::SceneObject*, engine::SceneObject*, GameplayObjectType> InteractionEvent;
  /// The effect to play when the object is touched.
  GameplayObjectType EffectType = GameplayObjectType::ExplosionEffect;

  void VisitReferences(engine::ReferenceVisitor& v) override { v(InteractionEvent); }

 protected:
  void OnTriggerEnter(engine::Collider& other) override;

  ENGINE_COMPONENT(Interactable)
};

}  // namespace contrail
