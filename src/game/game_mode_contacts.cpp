// SPDX-License-Identifier: MIT
// GameMode's contacts, pickups and deaths: what a collision or a touch does,
// the protection after a hit, and how loud it sounds from the plane.

#include <algorithm>

#include "core/game_events_system.h"
#include "core/spawnable_object.h"
#include "engine/application.h"
#include "engine/collider.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "engine/scene_object.h"
#include "game/active_model.h"
#include "game/character.h"
#include "game/game_mode.h"
#include "game/interactable.h"
#include "store/store_repository.h"
#include "ui/ui_controller.h"
#include "world/sound_manager.h"
#include "world/visual_effects_controller.h"

namespace contrail {

namespace {

// The layer of clouds that damage whoever flies into them.
constexpr int kObstacleLayer = 9;

}  // namespace

// ---------------------------------------------------------------------------
// Contacts, pickups and deaths

bool GameMode::HasTag(const engine::SceneObject& obj, const std::vector<std::string>& tags) {
  return std::find(tags.begin(), tags.end(), obj.Tag()) != tags.end();
}

void GameMode::Subscribe(Character* character, bool isSubscribing) {
  if (!character) return;
  const auto handler = Character::CollisionHandler::From<&GameMode::OnCollision>(this);
  if (isSubscribing)
    character->CollisionDispatcher.Add(handler);
  else
    character->CollisionDispatcher.Remove(handler);
}

void GameMode::OnCollision(engine::SceneObject* obj, engine::SceneObject* otherObject) {
  if (!obj || !otherObject) return;
  if (HasTag(*otherObject, IgnoredTagsWhenCollided)) return;
  if (HasTag(*otherObject, OnlyPlayersTags)) return;
  // Whoever was made first hears a contact first. A blow that kills it here
  // ends the contact before the cloud's own report, and the cloud's effect,
  // its return and the vibration would be lost; so the cloud's side goes
  // first. It reacts once, so its own report later finds nothing to do.
  if (auto* interactable = otherObject->GetComponent<Interactable>();
      interactable && !interactable->InteractionEvent.Empty())
    interactable->InteractionEvent.Invoke(otherObject, obj, interactable->EffectType);
  auto* character = obj->GetComponent<Character>();
  if (!character || character->currentHealth <= 0) return;

  if (visualEffectsController) visualEffectsController->Explode(GameplayObjectType::ExplosionEffect, obj);
  // Either blow may kill its character, with the whole death chain, right here.
  if (auto* damageable = obj->GetComponent<IDamageable<int32_t>>()) damageable->DealDamage(1);
  if (auto* damageable = otherObject->GetComponent<IDamageable<int32_t>>()) damageable->DealDamage(1);

  const float volume = GetSoundVolumeScale(obj);
  if (volume > 0.0f)
    if (auto* sm = Sounds()) sm->PlaySingle(sm->explosion, volume);
}

void GameMode::AddCoin() {
  ++coinsThisGame_;
  StoreRepository::AddMoney(1);
}

void GameMode::OnInteraction(engine::SceneObject* interactableObject, engine::SceneObject* interactor,
                             GameplayObjectType EffectType) {
  if (!interactableObject || !interactor) return;
  if (interactor != Player && HasTag(*interactableObject, OnlyPlayersTags)) return;
  if (HasTag(*interactableObject, IgnoredTagsWhenCollided)) return;

  if (auto* interactable = interactableObject->GetComponent<Interactable>()) {
    // The object reacts to one touch per stay out of its pool.
    interactable->InteractionEvent.Remove(Interactable::OnInteraction::From<&GameMode::OnInteraction>(this));
    if (visualEffectsController) visualEffectsController->Explode(EffectType, interactableObject);
  }
  if (auto* model = interactableObject->GetComponent<ActiveModel>()) model->Set(false);

  auto* spawnable = interactableObject->GetComponent<SpawnableObject>();
  const float volume = GetSoundVolumeScale(interactableObject);
  if (!spawnable) {
    engine::LogError("GameMode: {} has no SpawnableObject component", interactableObject->Name());
  } else {
    SoundManager* sm = Sounds();
    if (spawnable->type == GameplayObjectType::Coin) {
      AddCoin();
      if (sm) sm->PlaySingle(sm->coin, volume);
    } else if (interactableObject->CompareTag("Obstacle") && interactableObject->Layer() == kObstacleLayer) {
      if (sm) sm->PlaySingle(sm->explosion, volume);
      if (auto* character = interactor->GetComponent<Character>()) {
        const bool isPlane = character == PlayerCharacter;
        // A protected plane takes no damage, so nothing that follows from a
        // hit happens either: no buzz, and the protection runs out as planned
        // instead of starting again at every cloud.
        const bool takesHit = character->IsCollisionEnabled;
        // May kill the plane, and end the game, inside the call.
        character->DealDamage(1);
        if (takesHit && isPlane && uIController && uIController->VibroEnabled)
          engine::Runtime::Get().GetApplication().Vibrate();
        if (takesHit && isPlane && character->currentHealth > 0)
          StartRoutine(Immortality(character, kProtectionSeconds));
        if (visualEffectsController)
          visualEffectsController->Explode(GameplayObjectType::ExplosionEffect, character->ObjectPtr());
      }
    }

    if (spawnable->DelayOnFree > 0.0f) {
      StartRoutine(PoolRoutine(interactableObject, spawnable->DelayOnFree));
    } else if (auto it = PoolsDict.find(spawnable->type); it != PoolsDict.end()) {
      it->second.Free(interactableObject);
    } else {
      engine::LogError("GameMode: no pool of kind {}", ToString(spawnable->type));
    }
  }

  GameEventsSystem<GameModeEvent, engine::SceneObject*>::Instance().Raise(GameModeEvent::InteractionCompleted,
                                                                          interactableObject);
}

void GameMode::OnCharacterDeath(engine::SceneObject* obj) {
  if (!obj) return;
  if (visualEffectsController) visualEffectsController->Explode(GameplayObjectType::ExplosionEffect, obj);
  if (auto* character = obj->GetComponent<Character>()) Subscribe(character, false);
  if (obj == Player) GameOver();
}

engine::Routine GameMode::Immortality(Character* character, float delay) {
  const uint32_t ticket = character->BeginProtection();
  co_await engine::WaitSeconds{delay};
  character->EndProtection(ticket);
}

engine::Routine GameMode::TurnOffCollisions(engine::SceneObject* obj, float delay) {
  std::vector<engine::Collider*> colliders;
  obj->GetComponents(colliders);
  for (auto* collider : colliders) collider->SetEnabled(false);
  co_await engine::WaitSeconds{delay};
  for (auto* collider : colliders) collider->SetEnabled(true);
}

// ---------------------------------------------------------------------------
// Sound volume by distance

float GameMode::GetVolumeValue(engine::SceneObject* obj, const engine::Vec3& center) const {
  if (!obj || !(SoundsThreshold > 0.0f)) return 0.0f;
  const float d = glm::distance(center, obj->GetTransform().Position());
  const float clamped = engine::Clamp(d, 0.0f, SoundsThreshold);
  return engine::Clamp01((SoundsThreshold - clamped) / SoundsThreshold);
}

float GameMode::GetSoundVolumeScale(engine::SceneObject* obj) const {
  if (!Player || !obj) return 0.0f;
  const engine::Vec3 p = Player->GetTransform().Position();
  const engine::Vec3 q = p + engine::Vec3(0.0f, 0.0f, SoundsCenterOffsetZ);
  return std::max(GetVolumeValue(obj, p), SoundsScaleSecondCenterMult * GetVolumeValue(obj, q));
}

}  // namespace contrail
