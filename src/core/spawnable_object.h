// SPDX-License-Identifier: MIT
#pragma once
/// Marks a pooled scene object (a template and each of its clones) with its
/// kind, which is also the key of its pool.

#include "core/gameplay_object_type.h"
#include "engine/behaviour.h"

namespace contrail {

class SpawnableObject : public engine::Behaviour {
 public:
  GameplayObjectType type = GameplayObjectType::Player;
  /// Seconds a touched interactable stays in the field before it goes back
  /// to its pool.
  float DelayOnFree = 0;

  ENGINE_COMPONENT(SpawnableObject)
};

}  // namespace contrail
