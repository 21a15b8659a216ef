// SPDX-License-Identifier: MIT
#pragma once
/// Switches an object between the model shown while it is in play and the one
/// shown after it was hit or consumed.

#include "engine/behaviour.h"
#include "engine/reference_visitor.h"

namespace engine {
class SceneObject;
}

namespace contrail {

class ActiveModel : public engine::Behaviour {
 public:
  engine::SceneObject* Actived = nullptr;
  engine::SceneObject* Deactivated = nullptr;

  /// Shows `Actived` when true, `Deactivated` when false.
  void Set(bool IsActive);

  void VisitReferences(engine::ReferenceVisitor& v) override {
    v(Actived);
    v(Deactivated);
  }

  ENGINE_COMPONENT(ActiveModel)
};

}  // namespace contrail
