// SPDX-License-Identifier: MIT
#pragma once
/// Something that takes damage described by a DamageData.

#include "game/damage_data.h"

namespace contrail {

class Damagable {
 public:
  virtual ~Damagable() = default;
  virtual void DealDamage(DamageData damage) = 0;
};

}  // namespace contrail
