// SPDX-License-Identifier: MIT
#include "flight/position_state_controller.h"

#include "core/game_events_system.h"
#include "engine/log.h"
#include "engine/scene_object.h"
#include "flight/position_state.h"

namespace contrail {

namespace {
using ModeEvents = GameEventsSystem<GameModeEvent, bool>;
}

// Turns the game's start and end events into the view wanted from the PositionState on the same
// object. The start hook subscribes both handlers and the destroy hook removes them, with a flag
// linking the two. The handlers only choose the view; PositionState does the sliding on its own
// frames.
void PositionStateController::OnStart() {
  _positionState = Object().GetComponent<PositionState>();
  if (!_positionState)
    engine::LogError("PositionStateController on {} has no PositionState beside it.", Object().Name());
  auto& events = ModeEvents::Instance();
  events.Subscribe(GameModeEvent::GameStarted,
                   engine::Delegate<bool>::From<&PositionStateController::OnGameStarted>(this));
  events.Subscribe(GameModeEvent::GameEnded,
                   engine::Delegate<bool>::From<&PositionStateController::OnGameEnded>(this));
  // Set even when no PositionState was found, since both handlers are registered regardless.
  subscribed = true;
}

void PositionStateController::OnDestroy() {
  // The channels outlive every scene: a handler left behind would call into freed memory.
  if (!subscribed) return;
  auto& events = ModeEvents::Instance();
  // Built from the same method and object as in OnStart, so the removal names the handler that was
  // added.
  events.UnSubscribe(GameModeEvent::GameStarted,
                     engine::Delegate<bool>::From<&PositionStateController::OnGameStarted>(this));
  events.UnSubscribe(GameModeEvent::GameEnded,
                     engine::Delegate<bool>::From<&PositionStateController::OnGameEnded>(this));
  subscribed = false;
}

void PositionStateController::OnGameStarted(bool) {
  if (_positionState) _positionState->Activate(true);
}

void PositionStateController::OnGameEnded(bool) {
  if (_positionState) _positionState->Activate(false);
}

}  // namespace contrail
