// SPDX-License-Identifier: MIT
#pragma once
/// One candidate of the missile spawner: a kind of object and its weight.

#include "core/gameplay_object_type.h"

namespace contrail {

struct SpawnObjectData {
  GameplayObjectType type = GameplayObjectType::Player;
  /// Designer range 0 … 1; the spawner gives every entry the same weight.
  float probability = 0.0f;
};

}  // namespace contrail
