// SPDX-License-Identifier: MIT
#pragma once
/// An amount of damage as a value.

namespace contrail {

struct DamageData {
  float value = 0.0f;
};

}  // namespace contrail
