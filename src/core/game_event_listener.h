// SPDX-License-Identifier: MIT
#pragma once
/// Runs a designer-configured response whenever its GameEvent is raised; it is
/// registered with the event exactly while it is enabled.

#include "engine/behaviour.h"
#include "engine/delegate.h"
#include "engine/reference_visitor.h"

namespace contrail {

class GameEvent;

class GameEventListener : public engine::Behaviour {
 public:
  GameEventListener() = default;
  /// A clone starts unregistered; it registers when it is enabled.
  GameEventListener(const GameEventListener& other)
      : Behaviour(other), gameEvent(other.gameEvent), response(other.response) {}

  /// The asset listened to; not owned, and must outlive the listener's
  /// registration.
  GameEvent* gameEvent = nullptr;
  /// Callbacks without arguments; an empty list stands for no response.
  engine::MulticastDelegate<> response;

  /// Invokes the response, if there is one.
  void OnEventRaised();

  void VisitReferences(engine::ReferenceVisitor& visitor) override {
    visitor(gameEvent);
    visitor(response);
  }

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  // The event it registered with, so a later change of gameEvent still
  // unregisters from the right one.
  GameEvent* registeredWith_ = nullptr;

  ENGINE_COMPONENT(GameEventListener)
};

}  // namespace contrail
