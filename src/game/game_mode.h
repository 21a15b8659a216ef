// SPDX-License-Identifier: MIT
#pragma once
/// Runs the game: prepares the menu, starts a game, counts the survive time
/// and announces the score, ends the game when the plane dies, offers a
/// continue, or takes everything back to the menu. Owns one pool per
/// spawnable kind and handles contacts, pickups and deaths.
///
/// One class over three files, one per concern: game_mode.cpp (the flow),
/// game_mode_pools.cpp (the pools), game_mode_contacts.cpp (contacts, pickups,
/// deaths and the sound volume by distance).

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/gameplay_object_type.h"
#include "core/i_pool_manager.h"
#include "core/pool.h"
#include "engine/behaviour.h"
#include "engine/delegate.h"
#include "engine/math.h"
#include "engine/reference_visitor.h"
#include "missiles/i_time_manager.h"
#include "ui/popup_data.h"

namespace engine {
class SceneObject;
class Collider;
}  // namespace engine

namespace contrail {

class SpawnableObject;
class UIController;
class FollowTransform;
class SpawnEnemyController;
class ObstaclesController;
class VisualEffectsController;
class AdsController;
class Character;
class AchievementsController;
class InputController;
class SoundManager;

class GameMode : public engine::Behaviour, public ITimeManager, public IPoolManager {
 public:
  /// The plane: a Character, a collider, a rigid body and an InputController.
  engine::SceneObject* Player = nullptr;
  /// One template per spawnable kind.
  std::vector<SpawnableObject*> spawnablesPrefubs;
  UIController* uIController = nullptr;
  FollowTransform* CameraFollower = nullptr;
  /// Shows the policy screen at every start; read by the policy controller.
  bool isDebug = false;

  /// Survive time of the current game, seconds.
  float SurviveTime = 0.0f;
  /// True while a game runs.
  bool IsGameStarted = false;
  /// Follows every switch of the steering input.
  bool TouchesEnabled = true;
  /// Distance at which a sound has faded out, world units (must be above 0).
  float SoundsThreshold = 20.0f;
  /// The second sound centre lies this far ahead of the plane along world z.
  float SoundsCenterOffsetZ = 50.0f;
  float SoundsScaleSecondCenterMult = 0.6f;

  // Found at creation.
  SpawnEnemyController* spawnEnemyController = nullptr;
  ObstaclesController* obstaclesController = nullptr;
  VisualEffectsController* visualEffectsController = nullptr;
  std::map<GameplayObjectType, Pool> PoolsDict;
  AdsController* adsController = nullptr;
  Character* PlayerCharacter = nullptr;
  AchievementsController* achievementsController = nullptr;
  InputController* inputController = nullptr;

  /// Interactables with these tags react to the plane only.
  static const std::vector<std::string> OnlyPlayersTags;
  /// Contacts with objects of these tags are ignored.
  static const std::vector<std::string> IgnoredTagsWhenCollided;

  /// A game begins: its number in the run (1 for the first) and its seed.
  /// Raised once what the world held before is taken back, before anything
  /// of the game itself happens.
  engine::MulticastDelegate<int32_t, uint64_t> onGameBegan;
  /// The game begun last ends for good (back to the menu, after a decline,
  /// a restart or a quit to the menu), before anything of it is taken back.
  engine::MulticastDelegate<> onGameEnded;
  /// Coins picked up in the game begun last.
  int32_t CoinsThisGame() const { return coinsThisGame_; }

  // The game's flow.
  void PrepareGame();
  /// Starts a game from Play: the world is put back to the state its seed
  /// gives (game_mode_start.cpp), then the game runs.
  void StartGame();
  /// The next game started takes this seed instead of the run's next one (a
  /// replay being watched, a server's ticket); used once.
  void SetNextGameSeed(uint64_t seed);
  /// Takes back a seed set for the next game: it plays from the run's own.
  void ClearNextGameSeed() { hasNextGameSeed_ = false; }
  /// A game has begun and not yet ended for good.
  bool GameOpen() const { return gameOpen_; }
  /// Seed of the game running or last run (0 before the first).
  uint64_t CurrentGameSeed() const { return gameSeed_; }
  /// Games begun in this run.
  int32_t GamesBegun() const { return gamesBegun_; }
  /// Puts everything the simulation reads back to the state of a game's
  /// start, and seeds the shared generator with `seed`: whatever was played
  /// before, the same seed then gives the same game.
  void ResetToGameStart(uint64_t seed);
  void ContinueGameRequested();
  void DeclinedContinue();
  /// The steps of a game over without its popup: the player is gone, the
  /// survive time is reported as at a death, and no continue is offered.
  void EndGameWithoutOffer();
  void RestartGame();
  void AreaInputSelected();
  void JoystickInputSelected();
  void UpdatedSettings(bool musicEnabled, bool soundsEnabled, bool vibroEnabled);
  float GetGameTime() override { return SurviveTime; }
  engine::Routine DisableInput(float delay);

  // Pools.
  /// An object of `type` ready for play, or null (logged) for a kind with no pool.
  engine::SceneObject* ObtainSpawnable(GameplayObjectType type);
  /// Takes an object handed out by these pools back at once; anything else is ignored.
  void FreeSpawnable(engine::SceneObject* obj);
  engine::SceneObject* Obtain(GameplayObjectType type) override { return ObtainSpawnable(type); }
  /// Takes `obj` back after `delay` seconds (a later frame even for 0), unless
  /// it has been handed out again meanwhile.
  void Free(engine::SceneObject* obj, float delay = 0) override;
  engine::Routine PoolRoutine(engine::SceneObject* obj, float delay);
  /// How many times `obj` has been handed out so far; a delayed return made for
  /// one hand-out must not take back a later one.
  uint32_t HandOutCount(const engine::SceneObject* obj) const;
  /// FreeSpawnable, only if `obj` has not been handed out again since its
  /// HandOutCount was `handOut`.
  void FreeSpawnableIfStillOut(engine::SceneObject* obj, uint32_t handOut);

  // Contacts, pickups and deaths.
  void Subscribe(Character* character, bool isSubscribing);
  void OnCollision(engine::SceneObject* obj, engine::SceneObject* otherObject);
  void OnInteraction(engine::SceneObject* interactableObject, engine::SceneObject* interactor,
                     GameplayObjectType EffectType);
  void OnCharacterDeath(engine::SceneObject* obj);
  /// Protection after a continue or a survived cloud hit: no contacts or
  /// damage for `delay` seconds.
  engine::Routine Immortality(Character* character, float delay);
  /// Switches every collider of `obj` off for `delay` seconds.
  engine::Routine TurnOffCollisions(engine::SceneObject* obj, float delay);

  /// Volume of a sound at `obj`, by its distance from the plane and from a
  /// point ahead of it.
  float GetSoundVolumeScale(engine::SceneObject* obj) const;
  float GetVolumeValue(engine::SceneObject* obj, const engine::Vec3& center) const;

  void VisitReferences(engine::ReferenceVisitor& v) override {
    v(Player);
    v(spawnablesPrefubs);
    v(uIController);
    v(CameraFollower);
    v(spawnEnemyController);
    v(obstaclesController);
    v(visualEffectsController);
    v(adsController);
    v(PlayerCharacter);
    v(achievementsController);
    v(inputController);
  }

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnFrame() override;

 private:
  /// Protection after a continue or a survived cloud hit, seconds.
  static constexpr float kProtectionSeconds = 3.0f;
  static SoundManager* Sounds();

  // The game's flow.
  void BeginGame();
  void GameOver();
  void ContinueGame();
  void OnPopupClosed(PopupData popupData);
  void SetPlayerColliderEnabled(bool enabled);
  /// SurviveTime summed in double: 180 frames of 1/60 s summed in single
  /// precision come to just under 3 s, and the score would lag a second.
  double surviveTimeSum = 0.0;

  uint64_t gameSeed_ = 0;
  int32_t coinsThisGame_ = 0;
  bool gameOpen_ = false;
  int32_t gamesBegun_ = 0;
  bool hasNextGameSeed_ = false;
  uint64_t nextGameSeed_ = 0;

  // Pools.
  std::unordered_map<const engine::SceneObject*, uint32_t> handOuts;
  std::vector<engine::Collider*> colliderScratch;

  // Contacts, pickups and deaths.
  void AddCoin();
  static bool HasTag(const engine::SceneObject& obj, const std::vector<std::string>& tags);

  ENGINE_COMPONENT(GameMode)
};

}  // namespace contrail
