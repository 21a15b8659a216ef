// SPDX-License-Identifier: MIT
#include "game/active_model.h"

#include "engine/scene_object.h"

namespace contrail {

// Shows one of two models and hides the other; either may be unset.
void ActiveModel::Set(bool IsActive) {
  if (Actived) Actived->SetActive(IsActive);
  if (Deactivated) Deactivated->SetActive(!IsActive);
}

}  // namespace contrail
