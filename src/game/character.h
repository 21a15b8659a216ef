// SPDX-License-Identifier: MIT
#pragma once
/// Something in the field with health (the plane, a missile): hands the
/// contacts of its trigger volume to its handlers, takes damage and announces
/// its death on the bus.

#include <cstdint>

#include "core/poolable.h"
#include "engine/behaviour.h"
#include "engine/delegate.h"
#include "engine/reference_visitor.h"
#include "game/i_damageable.h"

namespace engine {
class SceneObject;
}

namespace contrail {

class Character : public engine::Behaviour, public IDamageable<int32_t>, public Poolable {
 public:
  /// Handlers of contacts: (own object, the other object).
  using CollisionHandler = engine::Delegate<engine::SceneObject*, engine::SceneObject*>;

  /// Full health.
  int32_t defaultHealth = 1;
  /// Between 0 and defaultHealth.
  int32_t currentHealth = 0;
  engine::MulticastDelegate<engine::SceneObject*, engine::SceneObject*> CollisionDispatcher;
  /// While false the character ignores contacts and damage.
  bool IsCollisionEnabled = true;

  /// Only while alive and collisions are enabled; a fatal blow runs HandleDeath
  /// (and every listener of the death) before returning.
  void DealDamage(int32_t damage) override;
  /// Full health, collisions on, back at the origin with no rotation.
  void ResetDefault() override;
  void OnFree() override {}
  void OnObtain() override {}
  virtual void HandleDeath();

  bool IsAlive() const { return currentHealth > 0; }
  /// Adds `amount` (negative to take away), kept within 0 … defaultHealth.
  void AddHealth(int32_t amount);

  /// Switches collisions off for a protection window and returns its ticket.
  uint32_t BeginProtection();
  /// Ends the window of `ticket`: collisions come back unless the character
  /// died, was reset or got a newer window in between.
  void EndProtection(uint32_t ticket);

  void VisitReferences(engine::ReferenceVisitor& v) override { v(CollisionDispatcher); }

 protected:
  void OnCreate() override;
  void OnTriggerEnter(engine::Collider& other) override;

 private:
  uint32_t protectionTicket = 0;

  ENGINE_COMPONENT(Character)
};

}  // namespace contrail
