// SPDX-License-Identifier: MIT
#include "game/character.h"

#include <algorithm>

#include "core/game_events_system.h"
#include "engine/collider.h"
#include "engine/scene_object.h"

namespace contrail {

// Holds health between zero and full, and lets contacts and damage through only while the
// character is alive and collisions are on. Creation goes through the same reset as later reuse,
// so it raises the reset event too.
void Character::OnCreate() { ResetDefault(); }

void Character::ResetDefault() {
  IsCollisionEnabled = true;
  currentHealth = defaultHealth;
  // A reset cancels any protection window still running.
  ++protectionTicket;
  auto& transform = GetTransform();
  transform.SetPosition(engine::Vec3(0.0f));
  transform.SetEulerAngles(engine::Vec3(0.0f));
  // Raised last, so listeners find health and pose already restored.
  GameEventsSystem<CharacterEvent, engine::SceneObject*>::Instance().Raise(
      CharacterEvent::CharacterResetDefault, ObjectPtr());
}

void Character::AddHealth(int32_t amount) {
  const int64_t sum = static_cast<int64_t>(currentHealth) + amount;
  // The 64-bit sum cannot overflow: 1 + 5 with full health 3 gives 6, clamped to 3. A negative
  // defaultHealth counts as 0, keeping the clamp's bounds in order.
  currentHealth = static_cast<int32_t>(std::clamp<int64_t>(sum, 0, std::max<int32_t>(defaultHealth, 0)));
}

void Character::DealDamage(int32_t damage) {
  if (currentHealth <= 0 || !IsCollisionEnabled) return;
  AddHealth(-damage);
  if (currentHealth <= 0) HandleDeath();
}

void Character::HandleDeath() {
  GameEventsSystem<CharacterEvent, engine::SceneObject*>::Instance().Raise(CharacterEvent::CharacterDied,
                                                                           ObjectPtr());
}

uint32_t Character::BeginProtection() {
  IsCollisionEnabled = false;
  return ++protectionTicket;
}

void Character::EndProtection(uint32_t ticket) {
  // If window 2 is followed by window 3, ending 2 changes nothing; only ticket 3 restores
  // collisions.
  if (ticket == protectionTicket && IsAlive()) IsCollisionEnabled = true;
}

void Character::OnTriggerEnter(engine::Collider& other) {
  if (!IsCollisionEnabled || currentHealth <= 0) return;
  if (!CollisionDispatcher.Empty()) CollisionDispatcher.Invoke(ObjectPtr(), other.ObjectPtr());
}

}  // namespace contrail
