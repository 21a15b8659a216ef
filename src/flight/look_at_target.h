// SPDX-License-Identifier: MIT
#pragma once
/// Keeps an object's forward axis pointed at a target, world up as the up hint.

#include "engine/behaviour.h"
#include "engine/reference_visitor.h"

namespace engine {
class Transform;
}

namespace contrail {

class LookAtTarget : public engine::Behaviour {
 public:
  engine::Transform* target = nullptr;

  engine::Transform* Target() const { return target; }
  void SetTarget(engine::Transform* value) { target = value; }

  void VisitReferences(engine::ReferenceVisitor& v) override { v(target); }

 protected:
  void OnFrame() override;

  ENGINE_COMPONENT(LookAtTarget)
};

}  // namespace contrail
