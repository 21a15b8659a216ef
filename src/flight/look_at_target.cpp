// SPDX-License-Identifier: MIT
#include "flight/look_at_target.h"

#include "engine/transform.h"

namespace contrail {

// Turns the object toward its target each frame; without one, its rotation stays.
void LookAtTarget::OnFrame() {
  if (!target) return;
  GetTransform().LookAt(target->Position(), engine::Vec3(0, 1, 0));
}

}  // namespace contrail
