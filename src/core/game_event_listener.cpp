// SPDX-License-Identifier: MIT
#include "core/game_event_listener.h"

#include "core/game_event.h"
#include "engine/log.h"
#include "engine/scene_object.h"

namespace contrail {

// Registers on enabling, withdraws on disabling or destruction, and in between passes each raise
// of the event on to the response.
void GameEventListener::OnEventRaised() {
  if (!response.Empty()) response.Invoke();
}

void GameEventListener::OnEnable() {
  if (gameEvent == nullptr) {
    engine::LogError("GameEventListener on '{}' has no game event!", Object().Name());
    return;
  }
  gameEvent->RegisterListener(this);
  registeredWith_ = gameEvent;
}

void GameEventListener::OnDisable() {
  if (registeredWith_ == nullptr) return;
  registeredWith_->UnRegisterListener(this);
  registeredWith_ = nullptr;
}

// If OnDisable has already run, registeredWith_ is null and this second pass returns at once.
void GameEventListener::OnDestroy() { OnDisable(); }

}  // namespace contrail
