// SPDX-License-Identifier: MIT
#include "game/interactable.h"

#include "engine/collider.h"

namespace contrail {

// Reports the object of every entering collider, whatever its tag; without handlers the touch
// passes silently.
void Interactable::OnTriggerEnter(engine::Collider& other) {
  if (!InteractionEvent.Empty()) InteractionEvent.Invoke(ObjectPtr(), other.ObjectPtr(), EffectType);
}

}  // namespace contrail
