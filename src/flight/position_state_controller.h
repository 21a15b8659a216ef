// SPDX-License-Identifier: MIT
#pragma once
/// Moves the camera rig toward the in-game view when a game starts and back
/// toward the menu view when it ends.

#include "engine/behaviour.h"
#include "engine/reference_visitor.h"

namespace contrail {

class PositionState;

class PositionStateController : public engine::Behaviour {
 public:
  void VisitReferences(engine::ReferenceVisitor& v) override { v(_positionState); }

 protected:
  void OnStart() override;
  void OnDestroy() override;

 private:
  void OnGameStarted(bool);
  void OnGameEnded(bool);

  PositionState* _positionState = nullptr;
  bool subscribed = false;

  ENGINE_COMPONENT(PositionStateController)
};

}  // namespace contrail
