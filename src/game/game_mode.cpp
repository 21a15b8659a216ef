#include "game/game_mode.h"

#include <algorithm>

#include "core/game_data_repository.h"
#include "core/game_events_system.h"
#include "core/game_input_type.h"
#include "core/poolable.h"
#include "core/spawnable_object.h"
#include "engine/application.h"
#include "engine/audio_source.h"
#include "engine/collider.h"
#include "engine/log.h"
#include "engine/preferences.h"
#include "engine/rigidbody.h"
#include "engine/runtime.h"
#include "engine/scene_object.h"
#include "flight/follow_transform.h"
#include "flight/input_controller.h"
#include "game/active_model.h"
#include "game/character.h"
#include "game/interactable.h"
#include "missiles/follow_target_task.h"
#include "missiles/spawn_enemy_controller.h"
#include "services/achievements_controller.h"
#include "services/ads_controller.h"
#include "services/ads_provider.h"
#include "store/store_repository.h"
#include "ui/popup_title.h"
#include "ui/ui_controller.h"
#include "world/obstacles_controller.h"
#include "world/sound_manager.h"
#include "world/visual_effects_controller.h"

namespace contrail {

const std::vector<std::string> GameMode::OnlyPlayersTags{"PlayerObjects"};
const std::vector<std::string> GameMode::IgnoredTagsWhenCollided{"Detector"};

namespace {

constexpr const char* kFirstLaunchKey = "IsFirstLaunch";
constexpr const char* kMusicKey = "MusicOn";
constexpr const char* kSoundsKey = "SoundsOn";
constexpr const char* kVibroKey = "VibroOn";
// The layer of clouds that damage whoever flies into them.
constexpr int kObstacleLayer = 9;
constexpr float kProtectionSeconds = 3.0f;
constexpr float kInputLockSeconds = 0.5f;

engine::Preferences& Prefs() { return engine::Runtime::Get().GetPreferences(); }

SoundManager* Sounds() { return SoundManager::instance; }

template <class T>
T* FindOn(engine::SceneObject* obj) {
  return obj ? obj->GetComponent<T>() : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// Hooks

void GameMode::OnCreate() {
  engine::Runtime::Get().GetApplication().SetTargetFrameRate(60);

  auto& self = Object();
  adsController = self.GetComponent<AdsController>();
  obstaclesController = self.GetComponent<ObstaclesController>();
  visualEffectsController = self.GetComponent<VisualEffectsController>();
  spawnEnemyController = self.GetComponent<SpawnEnemyController>();
  achievementsController = self.GetComponent<AchievementsController>();
  PlayerCharacter = FindOn<Character>(Player);
  inputController = FindOn<InputController>(Player);
  if (!Player) engine::LogError("GameMode: Player is not set");

  PoolsDict.clear();
  for (SpawnableObject* prefab : spawnablesPrefubs) {
    if (!prefab) {
      engine::LogError("GameMode: an empty entry in spawnablesPrefubs is skipped");
      continue;
    }
    if (PoolsDict.count(prefab->type)) {
      engine::LogError("GameMode: a second template of kind {} ({}) is ignored", ToString(prefab->type),
                       prefab->Object().Name());
      continue;
    }
    PoolsDict.emplace(prefab->type, Pool(prefab->ObjectPtr(), 2));
  }

  GameEventsSystem<CharacterEvent, engine::SceneObject*>::Instance().Subscribe(
      CharacterEvent::CharacterDied,
      engine::Delegate<engine::SceneObject*>::From<&GameMode::OnCharacterDeath>(this));
}

void GameMode::OnStart() {
  auto& prefs = Prefs();
  if (prefs.GetInt(kFirstLaunchKey) == 0) {
    prefs.SetInt(kFirstLaunchKey, 1);
    GameDataRepository<GameInputType>::SaveBool(GameInputType::IsJoystickInput, false);
    UpdatedSettings(true, true, true);
  }
  const bool music = prefs.GetInt(kMusicKey) == 1;
  const bool sounds = prefs.GetInt(kSoundsKey) == 1;
  const bool vibro = prefs.GetInt(kVibroKey) == 1;
  UpdatedSettings(music, sounds, vibro);
  if (uIController) uIController->UpdateSettings(music, sounds, vibro);
  if (auto* sm = Sounds()) sm->StartEngineSound(false);

  GameEventsSystem<GameModeEvent, int32_t>::Instance().Raise(
      GameModeEvent::CoinsCountChanged, GameDataRepository<GameDataKeys>::GetInt(GameDataKeys::Coin));
  GameEventsSystem<PopupControllerEvent, PopupData>::Instance().Subscribe(
      PopupControllerEvent::OnBack, engine::Delegate<PopupData>::From<&GameMode::OnPopupClosed>(this));
  if (adsController && adsController->bannerAds) adsController->bannerAds->Show(true);
}

void GameMode::OnFrame() {
  if (!IsGameStarted) return;
  // Start, continue and decline set SurviveTime itself; the sum follows it.
  if (static_cast<float>(surviveTimeSum) != SurviveTime) surviveTimeSum = SurviveTime;
  surviveTimeSum += engine::Runtime::Get().GetTime().deltaTime;
  SurviveTime = static_cast<float>(surviveTimeSum);
  GameEventsSystem<GameModeEvent, int32_t>::Instance().Raise(GameModeEvent::ScoreChanged,
                                                             static_cast<int32_t>(SurviveTime));
}

// ---------------------------------------------------------------------------
// The game's flow

void GameMode::OnPopupClosed(PopupData popupData) {
  // Both game-over popups lead back to the menu when closed without playing on;
  // otherwise a Back on the restart popup would leave no plane and no menu.
  const bool gameOverPopup =
      popupData.popupTitle == PopupTitle::GameOver || popupData.popupTitle == PopupTitle::Restart;
  if (gameOverPopup && !IsGameStarted) DeclinedContinue();
}

void GameMode::UpdatedSettings(bool musicEnabled, bool soundsEnabled, bool vibroEnabled) {
  auto& prefs = Prefs();
  prefs.SetInt(kMusicKey, musicEnabled ? 1 : 0);
  prefs.SetInt(kSoundsKey, soundsEnabled ? 1 : 0);
  prefs.SetInt(kVibroKey, vibroEnabled ? 1 : 0);
  if (auto* sm = Sounds()) {
    if (sm->musicSource) sm->musicSource->SetVolume(musicEnabled ? 1.0f : 0.0f);
    sm->EnableSounds(soundsEnabled);
  }
  // Saved now, in the background: a setting is not worth a frame's wait.
  prefs.SaveInBackground();
}

void GameMode::SetPlayerColliderEnabled(bool enabled) {
  if (auto* collider = FindOn<engine::Collider>(Player)) collider->SetEnabled(enabled);
}

void GameMode::PrepareGame() {
  if (PlayerCharacter) Subscribe(PlayerCharacter, true);
  SetPlayerColliderEnabled(false);
  if (!uIController) {
    engine::LogError("GameMode: uIController is not set");
    return;
  }
  uIController->ShowMainMenu();
  if (GameDataRepository<GameInputType>::GetBool(GameInputType::IsJoystickInput))
    uIController->JoystickInputSelected();
  else
    uIController->AreaInputSelected();
}

void GameMode::AreaInputSelected() {
  GameDataRepository<GameInputType>::SaveBool(GameInputType::IsJoystickInput, false);
  if (inputController) inputController->SetIsControlledWithJoystick(false);
}

void GameMode::JoystickInputSelected() {
  GameDataRepository<GameInputType>::SaveBool(GameInputType::IsJoystickInput, true);
  if (inputController) inputController->SetIsControlledWithJoystick(true);
}

void GameMode::StartGame() {
  SurviveTime = 0.0f;
  SetPlayerColliderEnabled(true);
  if (spawnEnemyController) spawnEnemyController->SetIsSpawnEnabled(true);
  IsGameStarted = true;
  TouchesEnabled = true;
  if (uIController) uIController->EnableInput(true);
  GameEventsSystem<GameModeEvent, bool>::Instance().Raise(GameModeEvent::GameStarted, true);
  if (auto* sm = Sounds()) {
    sm->StartEngineSound(true);
    sm->PlaySingle(sm->StartGame, 1.0f);
  }
}

void GameMode::GameOver() {
  EndGameWithoutOffer();
  if (!uIController) return;
  if (adsController && adsController->CanShowRewardedVideo())
    uIController->ShowGameOverScreen();
  else
    uIController->ShowRestartScreen();
}

void GameMode::EndGameWithoutOffer() {
  if (Player) Player->SetActive(false);
  if (spawnEnemyController) spawnEnemyController->SetIsSpawnEnabled(false);
  TouchesEnabled = false;
  if (uIController) uIController->EnableInput(false);
  IsGameStarted = false;
  if (achievementsController) achievementsController->SurvivedFor(static_cast<int32_t>(SurviveTime));
  if (auto* sm = Sounds()) sm->StartEngineSound(false);
}

void GameMode::ContinueGameRequested() {
  if (!adsController || !adsController->CanShowRewardedVideo()) {
    ContinueGame();
    return;
  }
  adsController->ShowRewardedVideo(AdsController::Callback::From<&GameMode::ContinueGame>(this),
                                   AdsController::Callback::From<&GameMode::DeclinedContinue>(this));
}

void GameMode::ContinueGame() {
  if (Player) Player->SetActive(true);
  if (PlayerCharacter) {
    PlayerCharacter->ResetDefault();
    Subscribe(PlayerCharacter, true);
  }
  SetPlayerColliderEnabled(true);
  if (spawnEnemyController) spawnEnemyController->SetIsSpawnEnabled(true);
  auto* sm = Sounds();
  if (sm) sm->StartEngineSound(true);
  IsGameStarted = true;
  TouchesEnabled = true;
  if (uIController) uIController->EnableInput(true);
  if (sm) sm->PlaySingle(sm->StartGame, 1.0f);
  // The game is running again, so the popup handler ignores this close.
  if (uIController) uIController->HideGameOverScreen(true);
  // The plane comes back among the missiles that killed it: give it a moment.
  if (PlayerCharacter) StartRoutine(Immortality(PlayerCharacter, kProtectionSeconds));
}

void GameMode::DeclinedContinue() {
  StopAllRoutines();
  IsGameStarted = false;
  SetPlayerColliderEnabled(false);
  for (auto& [type, pool] : PoolsDict) {
    // Returning an object may make listeners return others; walk by index.
    for (size_t i = pool.spawnedObjects.size(); i-- > 0;)
      if (i < pool.spawnedObjects.size()) FreeSpawnable(pool.spawnedObjects[i]);
  }
  if (spawnEnemyController) {
    spawnEnemyController->SetIsSpawnEnabled(false);
    spawnEnemyController->ResetDefaults();
  }
  if (PlayerCharacter) PlayerCharacter->ResetDefault();
  if (obstaclesController) obstaclesController->ResetToDefaults();
  if (Player) {
    auto& transform = Player->GetTransform();
    transform.SetPosition(engine::Vec3(0.0f));
    if (auto* body = Player->GetComponent<engine::Rigidbody>()) {
      body->MovePosition(engine::Vec3(0.0f));
      body->MoveRotation(engine::Quat(1, 0, 0, 0));
    }
    transform.SetEulerAngles(engine::Vec3(0.0f));
    Player->SetActive(true);
  }
  if (CameraFollower) CameraFollower->Snap();
  SurviveTime = 0.0f;
  if (uIController) uIController->ShowMainMenu();
  StartRoutine(DisableInput(kInputLockSeconds));
}

void GameMode::RestartGame() {
  if (auto* sm = Sounds()) sm->StartEngineSound(true);
  if (Player) Player->SetActive(true);
  SurviveTime = 0.0f;
  IsGameStarted = false;
  StartRoutine(DisableInput(kInputLockSeconds));
}

engine::Routine GameMode::DisableInput(float delay) {
  TouchesEnabled = false;
  if (uIController) uIController->EnableInput(false);
  co_await engine::WaitSeconds{delay};
  TouchesEnabled = true;
  if (uIController) uIController->EnableInput(true);
}

// ---------------------------------------------------------------------------
// Pools

engine::SceneObject* GameMode::ObtainSpawnable(GameplayObjectType type) {
  auto it = PoolsDict.find(type);
  if (it == PoolsDict.end()) {
    engine::LogError("GameMode: no pool of kind {}", ToString(type));
    return nullptr;
  }
  engine::SceneObject* obj = it->second.Obtain();
  if (!obj) return nullptr;
  ++handOuts[obj];
  obj->SetActive(true);
  if (auto* model = obj->GetComponent<ActiveModel>()) model->Set(true);
  if (auto* character = obj->GetComponent<Character>()) Subscribe(character, true);
  if (auto* interactable = obj->GetComponent<Interactable>())
    interactable->InteractionEvent.Add(Interactable::OnInteraction::From<&GameMode::OnInteraction>(this));
  colliderScratch.clear();
  obj->GetComponents(colliderScratch);
  for (auto* collider : colliderScratch) collider->SetEnabled(true);
  const auto& components = obj->Components();
  for (size_t i = 0; i < components.size(); ++i) {
    if (auto* poolable = dynamic_cast<Poolable*>(components[i].get())) {
      poolable->OnObtain();
      poolable->ResetDefault();
    }
  }
  return obj;
}

void GameMode::FreeSpawnable(engine::SceneObject* obj) {
  if (!obj) return;
  auto* spawnable = obj->GetComponent<SpawnableObject>();
  if (!spawnable) return;
  auto it = PoolsDict.find(spawnable->type);
  if (it == PoolsDict.end()) return;
  Pool& pool = it->second;
  if (std::find(pool.spawnedObjects.begin(), pool.spawnedObjects.end(), obj) == pool.spawnedObjects.end())
    return;

  if (auto* interactable = obj->GetComponent<Interactable>())
    interactable->InteractionEvent.Remove(Interactable::OnInteraction::From<&GameMode::OnInteraction>(this));
  if (auto* character = obj->GetComponent<Character>()) Subscribe(character, false);
  const auto& components = obj->Components();
  for (size_t i = 0; i < components.size(); ++i)
    if (auto* poolable = dynamic_cast<Poolable*>(components[i].get())) poolable->OnFree();
  if (auto* homing = obj->GetComponent<FollowTargetTask>()) homing->Pause();
  colliderScratch.clear();
  obj->GetComponents(colliderScratch);
  for (auto* collider : colliderScratch) collider->SetEnabled(false);
  pool.Free(obj);
  GameEventsSystem<GameDataKeys, engine::SceneObject*>::Instance().Raise(GameDataKeys::ObjectReturnedToPool,
                                                                         obj);
}

void GameMode::Free(engine::SceneObject* obj, float delay) { StartRoutine(PoolRoutine(obj, delay)); }

engine::Routine GameMode::PoolRoutine(engine::SceneObject* obj, float delay) {
  const uint32_t handOut = HandOutCount(obj);
  co_await engine::WaitSeconds{delay};
  FreeSpawnableIfStillOut(obj, handOut);
}

uint32_t GameMode::HandOutCount(const engine::SceneObject* obj) const {
  auto it = handOuts.find(obj);
  return it == handOuts.end() ? 0 : it->second;
}

void GameMode::FreeSpawnableIfStillOut(engine::SceneObject* obj, uint32_t handOut) {
  // A return that was meant for an earlier stay in play leaves the object alone.
  if (HandOutCount(obj) != handOut) return;
  FreeSpawnable(obj);
}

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

void GameMode::AddCoin() { StoreRepository::AddMoney(1); }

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
