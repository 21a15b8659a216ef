// SPDX-License-Identifier: MIT
#pragma once
/// Something that takes damage of the kind `Damage` (characters take whole points).

namespace contrail {

template <class Damage>
class IDamageable {
 public:
  virtual ~IDamageable() = default;
  virtual void DealDamage(Damage damage) = 0;
};

}  // namespace contrail
