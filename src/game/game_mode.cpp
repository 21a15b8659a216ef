// SPDX-License-Identifier: MIT
// The game's flow: the hooks, the menu, start, game over, continue and
// restart. The pools are in game_mode_pools.cpp, the contacts, pickups and
// deaths in game_mode_contacts.cpp.

#include "game/game_mode.h"

#include "core/game_data_repository.h"
#include "core/game_events_system.h"
#include "core/game_input_type.h"
#include "core/spawnable_object.h"
#include "engine/application.h"
#include "engine/audio_source.h"
#include "engine/collider.h"
#include "engine/log.h"
#include "engine/preferences.h"
#include "engine/rigidbody.h"
#include "engine/runtime.h"
#include "engine/scene.h"
#include "engine/scene_object.h"
#include "flight/follow_transform.h"
#include "flight/input_controller.h"
#include "game/character.h"
#include "game/game_seed.h"
#include "missiles/spawn_enemy_controller.h"
#include "services/achievements_controller.h"
#include "services/ads_controller.h"
#include "services/ads_provider.h"
#include "ui/popup_title.h"
#include "ui/ui_controller.h"
#include "world/obstacles_controller.h"
#include "world/sound_manager.h"
#include "world/visual_effects_controller.h"

namespace contrail {

const std::vector<std::string> GameMode::OnlyPlayersTags{"PlayerObjects"};
const std::vector<std::string> GameMode::IgnoredTagsWhenCollided{"Detector"};

namespace {

// Holds 1 once the first launch has been handled and 0 before that, the reverse of what the key's
// name suggests.
constexpr const char* kFirstLaunchKey = "IsFirstLaunch";
constexpr const char* kMusicKey = "MusicOn";
constexpr const char* kSoundsKey = "SoundsOn";
constexpr const char* kVibroKey = "VibroOn";
// How long steering stays off after the return to the menu or a restart.
constexpr float kInputLockSeconds = 0.5f;

engine::Preferences& Prefs() { return engine::Runtime::Get().GetPreferences(); }

// Passes a null object through as a null component, so callers need a single check for both a
// missing object and a missing component.
template <class T>
T* FindOn(engine::SceneObject* obj) {
  return obj ? obj->GetComponent<T>() : nullptr;
}

}  // namespace

// Read afresh at each use and may be null, which is why callers test the result before playing
// anything.
SoundManager* GameMode::Sounds() { return SoundManager::instance; }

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
    // The first template of a kind wins. If entries 0 and 3 share a kind, entry 3 is logged and
    // dropped, and the pool goes on making copies of entry 0.
    if (PoolsDict.count(prefab->type)) {
      engine::LogError("GameMode: a second template of kind {} ({}) is ignored", ToString(prefab->type),
                       prefab->Object().Name());
      continue;
    }
    PoolsDict.emplace(prefab->type, Pool(prefab->ObjectPtr(), 2));
  }

  // Deaths of all characters arrive here, not just the plane's; OnCharacterDeath compares the
  // object with Player to decide whether the game ends.
  GameEventsSystem<CharacterEvent, engine::SceneObject*>::Instance().Subscribe(
      CharacterEvent::CharacterDied,
      engine::Delegate<engine::SceneObject*>::From<&GameMode::OnCharacterDeath>(this));
}

void GameMode::OnStart() {
  auto& prefs = Prefs();
  // Has to run before the reads below: it stores 1 for music, sounds and vibration, so a first
  // launch reads all three as on instead of as 0.
  if (prefs.GetInt(kFirstLaunchKey) == 0) {
    prefs.SetInt(kFirstLaunchKey, 1);
    GameDataRepository<GameInputType>::SaveBool(GameInputType::IsJoystickInput, false);
    UpdatedSettings(true, true, true);
  }
  const bool music = prefs.GetInt(kMusicKey) == 1;
  const bool sounds = prefs.GetInt(kSoundsKey) == 1;
  const bool vibro = prefs.GetInt(kVibroKey) == 1;
  // Stores the values just read once more, but the point is the other half of the call, which
  // applies them to the sound manager. A stored value other than 1 becomes 0 here.
  UpdatedSettings(music, sounds, vibro);
  if (uIController) uIController->UpdateSettings(music, sounds, vibro);
  if (auto* sm = Sounds()) sm->StartEngineSound(false);

  // Announces the saved coins once at start, so listeners can show the count before any coin is
  // picked up.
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
  // In an ordinary frame the sum, cast to float, equals the SurviveTime stored a frame earlier, so
  // the double keeps its precision. After StartGame sets 0 while the sum still holds 42.3, the two
  // differ and counting begins again from 0.
  surviveTimeSum += engine::Runtime::Get().GetTime().deltaTime;
  SurviveTime = static_cast<float>(surviveTimeSum);
  // Raised in each frame of a running game, even when the number is unchanged. The fraction is cut
  // off, so 2.99 s is announced as 2.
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

// Both stores the settings and applies them, except vibration, which is only stored here;
// OnInteraction reads the UI controller's own flag. Music is silenced through its volume, so
// switching it on again needs no restart of the source.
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

// Readies the menu: contacts are routed to OnCollision, but the plane's collider stays off until
// StartGame switches it on, so nothing can hit the plane behind the menu. The saved steering
// choice is then shown; a stored false means area input.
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
  // A game begins between two ticks, wherever Play was pressed: a tap read
  // in the middle of a tick would otherwise start it with part of that
  // tick still to run, which no replay could tell from a start between
  // ticks.
  engine::Scene& scene = engine::Runtime::Get().GetScene();
  if (scene.InTick()) {
    scene.AtTickEnd(engine::Delegate<>::From<&GameMode::BeginGame>(this));
    return;
  }
  BeginGame();
}

void GameMode::BeginGame() {
  ++gamesBegun_;
  uint64_t seed = GameSeedFor(engine::Runtime::Get().GetOptions().seed, gamesBegun_);
  if (hasNextGameSeed_) seed = nextGameSeed_;
  hasNextGameSeed_ = false;
  gameSeed_ = seed;
  coinsThisGame_ = 0;
  gameOpen_ = true;
  ResetToGameStart(seed);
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

// Reached from OnCharacterDeath when the plane dies. The game is ended before a popup opens, so
// IsGameStarted is false by then and closing the popup leads to DeclinedContinue. The continue
// offer appears only if a rewarded video can be shown.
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
  // SurviveTime is reported in whole seconds, 42.7 as 42, and is not cleared, because ContinueGame
  // counts on from it.
  if (achievementsController) achievementsController->SurvivedFor(static_cast<int32_t>(SurviveTime));
  if (auto* sm = Sounds()) sm->StartEngineSound(false);
}

// Without a video to show, the continue is granted at once. Otherwise the outcome of the video
// picks between ContinueGame and DeclinedContinue.
void GameMode::ContinueGameRequested() {
  if (!adsController || !adsController->CanShowRewardedVideo()) {
    ContinueGame();
    return;
  }
  adsController->ShowRewardedVideo(AdsController::Callback::From<&GameMode::ContinueGame>(this),
                                   AdsController::Callback::From<&GameMode::DeclinedContinue>(this));
}

// Resumes the same game: SurviveTime is left alone, so a plane that died at 42.7 s goes on scoring
// from there.
void GameMode::ContinueGame() {
  if (Player) Player->SetActive(true);
  if (PlayerCharacter) {
    PlayerCharacter->ResetDefault();
    // OnCharacterDeath removed this handler when the plane died. Without adding it again, the
    // plane's contacts would no longer reach OnCollision.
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
  if (gameOpen_) {
    gameOpen_ = false;
    onGameEnded.Invoke();
  }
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

// Only brings the plane back and clears the clock. IsGameStarted stays false, so no time is
// counted and no score announced until StartGame runs.
void GameMode::RestartGame() {
  if (auto* sm = Sounds()) sm->StartEngineSound(true);
  if (Player) Player->SetActive(true);
  SurviveTime = 0.0f;
  IsGameStarted = false;
  StartRoutine(DisableInput(kInputLockSeconds));
}

// TouchesEnabled and the UI's input are switched together on both sides of the wait. The wait
// belongs to this object's routines, so StopAllRoutines would also cancel the switching back on.
engine::Routine GameMode::DisableInput(float delay) {
  TouchesEnabled = false;
  if (uIController) uIController->EnableInput(false);
  co_await engine::WaitSeconds{delay};
  TouchesEnabled = true;
  if (uIController) uIController->EnableInput(true);
}

}  // namespace contrail
