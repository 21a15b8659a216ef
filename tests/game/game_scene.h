// SPDX-License-Identifier: MIT
#pragma once
// A small game scene: the plane, the camera rig, the scene-wide controllers
// (game mode, spawner, effects, sounds, ads, achievements, screen and popups)
// and one template per kind a test asks for.

#include <algorithm>
#include <string>
#include <vector>

#include "core/game_events_system.h"
#include "core/spawnable_object.h"
#include "engine/application.h"
#include "engine/audio.h"
#include "engine/audio_source.h"
#include "engine/collider.h"
#include "engine/rigidbody.h"
#include "flight/follow_transform.h"
#include "game/active_model.h"
#include "game/character.h"
#include "game/enemy_character.h"
#include "game/game_mode.h"
#include "game/interactable.h"
#include "missiles/spawn_enemy_controller.h"
#include "services/achievements_controller.h"
#include "services/ads_controller.h"
#include "services/ads_provider.h"
#include "services/i_ads_holder.h"
#include "support/scene_fixture.h"
#include "ui/popup_controller.h"
#include "ui/ui_controller.h"
#include "world/sound_manager.h"
#include "world/spawnable_source.h"
#include "world/visual_effects_controller.h"

namespace contrail::test {

/// A rewarded placement whose readiness the test decides.
class FakeRewarded : public AdsProvider {
 public:
  // Doubles as the result of Show(), so one switch covers both a placement that is not ready and
  // one that fails to show.
  bool ready = false;
  int shows = 0;
  bool IsReady() override { return ready; }
  // Counts the attempt even when it fails, and raises no event by itself. A test ends the ad
  // explicitly with Finish() or Skip().
  bool Show(bool) override {
    ++shows;
    return ready;
  }
  /// What the network reports when the player watches to the end.
  void Finish() {
    // The reward is raised before the close, so a listener that acts on the close already knows
    // whether the player earned it. Both events carry this provider, which lets listeners tell
    // placements apart.
    auto& channel = GameEventsSystem<AdsEvent, AdsProvider*>::Instance();
    channel.Raise(AdsEvent::OnAdRewarded, this);
    channel.Raise(AdsEvent::OnAdClosed, this);
  }
  // A close with no reward before it, which is the sole difference from Finish().
  void Skip() { GameEventsSystem<AdsEvent, AdsProvider*>::Instance().Raise(AdsEvent::OnAdClosed, this); }

  ENGINE_COMPONENT(FakeRewarded)
};

class FakeAdsHolder : public engine::Behaviour, public IAdsHolder {
 public:
  // Null until Build() points it at the fake placement. The other two getters return null, so code
  // under test has to cope with missing placements.
  AdsProvider* rewarded = nullptr;
  void Init() override {}
  AdsProvider* GetRewarded() override { return rewarded; }
  AdsProvider* GetInterstitial() override { return nullptr; }
  AdsProvider* GetBanner() override { return nullptr; }

  ENGINE_COMPONENT(FakeAdsHolder)
};

/// Hears what would go to the leaderboard.
class RecordingAchievements : public AchievementsController {
 public:
  std::vector<int32_t> survived;
  // Replaces the base behaviour without calling it, so a run's result stays in the vector.
  void SurvivedFor(int32_t seconds) override { survived.push_back(seconds); }

  ENGINE_COMPONENT(RecordingAchievements)
};

/// Hands effects out of the game mode's pools and notes which kinds were asked.
class RecordingEffects : public SpawnableSource {
 public:
  // Must be set before the first request, as both forwarding calls use it unchecked. Build() sets
  // it before handing this source to the effects controller.
  GameMode* gameMode = nullptr;
  std::vector<GameplayObjectType> kinds;
  std::vector<engine::SceneObject*> effects;
  engine::SceneObject* ObtainSpawnable(GameplayObjectType type) override {
    // Noted before the pool is asked, so a request that yields null is still counted. The result
    // is stored as well, null or not, which keeps kinds and effects aligned index by index.
    kinds.push_back(type);
    engine::SceneObject* effect = gameMode->ObtainSpawnable(type);
    effects.push_back(effect);
    return effect;
  }
  void FreeSpawnable(engine::SceneObject* obj) override { gameMode->FreeSpawnable(obj); }
  size_t Count(GameplayObjectType type) const {
    size_t n = 0;
    for (auto k : kinds) n += k == type;
    return n;
  }
};

/// Every raise of the channels the game mode speaks on, as text, in order.
struct BusLog {
  // One shared list, so the order between different channels can be checked too. Tests clear it to
  // look at just what follows.
  std::vector<std::string> lines;
  void Score(int32_t v) { lines.push_back("ScoreChanged " + std::to_string(v)); }
  void Coins(int32_t v) { lines.push_back("CoinsCountChanged " + std::to_string(v)); }
  void CoinAdded(int32_t v) { lines.push_back("CoinAdded " + std::to_string(v)); }
  void Started(bool) { lines.push_back("GameStarted"); }
  void Ended(bool) { lines.push_back("GameEnded"); }
  // Handlers that take an object read its name during the raise, so the object must not be null.
  void Died(engine::SceneObject* o) { lines.push_back("CharacterDied " + o->Name()); }
  void Returned(engine::SceneObject* o) { lines.push_back("ObjectReturnedToPool " + o->Name()); }
  void Completed(engine::SceneObject* o) { lines.push_back("InteractionCompleted " + o->Name()); }
  // Matches the start of the line, since rfind with position 0 can succeed only there.
  // "ScoreChanged" counts every score line, but "ScoreChanged 1" would also count "ScoreChanged
  // 10".
  size_t Count(const std::string& prefix) const {
    size_t n = 0;
    for (auto& l : lines) n += l.rfind(prefix, 0) == 0;
    return n;
  }

  // A channel is picked by key type and payload type together, so GameModeEvent is subscribed on
  // three separate channels: int32_t, bool and object. The delegates are bound to this instance,
  // so it must stay at the same address while events can arrive.
  void Listen() {
    auto& ints = GameEventsSystem<GameModeEvent, int32_t>::Instance();
    ints.Subscribe(GameModeEvent::ScoreChanged, engine::Delegate<int32_t>::From<&BusLog::Score>(this));
    ints.Subscribe(GameModeEvent::CoinsCountChanged, engine::Delegate<int32_t>::From<&BusLog::Coins>(this));
    GameEventsSystem<GameDataKeys, int32_t>::Instance().Subscribe(
        GameDataKeys::CoinAdded, engine::Delegate<int32_t>::From<&BusLog::CoinAdded>(this));
    auto& bools = GameEventsSystem<GameModeEvent, bool>::Instance();
    bools.Subscribe(GameModeEvent::GameStarted, engine::Delegate<bool>::From<&BusLog::Started>(this));
    bools.Subscribe(GameModeEvent::GameEnded, engine::Delegate<bool>::From<&BusLog::Ended>(this));
    using ObjHandler = engine::Delegate<engine::SceneObject*>;
    GameEventsSystem<CharacterEvent, engine::SceneObject*>::Instance().Subscribe(
        CharacterEvent::CharacterDied, ObjHandler::From<&BusLog::Died>(this));
    GameEventsSystem<GameDataKeys, engine::SceneObject*>::Instance().Subscribe(
        GameDataKeys::ObjectReturnedToPool, ObjHandler::From<&BusLog::Returned>(this));
    GameEventsSystem<GameModeEvent, engine::SceneObject*>::Instance().Subscribe(
        GameModeEvent::InteractionCompleted, ObjHandler::From<&BusLog::Completed>(this));
  }
};

class GameScene : public SceneFixture {
 protected:
  // Builds in dependency order: the plane, then the camera that follows it, the panels, the
  // controllers that point at them, and last the templates. The health is set before the frame at
  // the end, so it is in place when the components first run.
  void Build(int32_t planeHealth = 1) {
    plane = &Make("Plane");
    plane->SetTag("Player");
    planeCharacter = &plane->AddComponent<Character>();
    planeCharacter->defaultHealth = planeHealth;
    planeCollider = &AddSphere(*plane, 0.5f, false);
    plane->AddComponent<engine::Rigidbody>();

    auto& cameraRig = Make("CameraRig");
    cameraRig.GetTransform().SetPosition(engine::Vec3(0, 10, -10));
    camera = &cameraRig.AddComponent<FollowTransform>();
    camera->targetTransform = &plane->GetTransform();

    menuGroup = &Make("MenuGroup");
    gameGroup = &Make("GameGroup");
    gameOverPanel = &Make("GameOverPanel");
    restartPanel = &Make("RestartPanel");
    settingsPanel = &Make("SettingsPanel");
    // The popups' panels start hidden, so a panel found active later was opened by the code under
    // test.
    for (auto* panel : {gameOverPanel, restartPanel, settingsPanel}) panel->SetActive(false);

    auto& controllers = Make("Controllers");
    gameMode = &controllers.AddComponent<GameMode>();
    gameMode->Player = plane;
    gameMode->CameraFollower = camera;
    spawner = &controllers.AddComponent<SpawnEnemyController>();
    effectsController = &controllers.AddComponent<VisualEffectsController>();
    // The effects source is a fixture member and not a component. It needs its game mode before
    // the controller can request anything through it.
    effects.gameMode = gameMode;
    effectsController->SetSpawnableSource(&effects);
    sounds = &controllers.AddComponent<SoundManager>();
    // Both sources sit on the same object, where a lookup by type could not tell them apart. They
    // are therefore assigned to their roles explicitly.
    efx = &controllers.AddComponent<engine::AudioSource>();
    music = &controllers.AddComponent<engine::AudioSource>();
    sounds->efxSource = efx;
    sounds->musicSource = music;
    sounds->explosion = Clip("explosion");
    sounds->coin = Clip("coin");
    sounds->StartGame = Clip("start");
    rewarded = &controllers.AddComponent<FakeRewarded>();
    auto& holder = controllers.AddComponent<FakeAdsHolder>();
    holder.rewarded = rewarded;
    ads = &controllers.AddComponent<AdsController>();
    achievements = &controllers.AddComponent<RecordingAchievements>();
    popups = &controllers.AddComponent<PopupController>();
    popups->popupsData = {{PopupTitle::Settings, settingsPanel},
                          {PopupTitle::GameOver, gameOverPanel},
                          {PopupTitle::Restart, restartPanel}};
    ui = &controllers.AddComponent<UIController>();
    ui->gameMode = gameMode;
    ui->MenuGroup = menuGroup;
    ui->GameGroup = gameGroup;
    gameMode->uIController = ui;

    // Templates must be registered before the Frame() below, so that the game mode has its list
    // when it first runs. A kind added after Build() needs its pool put into PoolsDict by hand, as
    // the step order test does.
    AddTemplate("Missile", GameplayObjectType::Missile_1, [&](engine::SceneObject& t) {
      t.AddComponent<EnemyCharacter>();
      AddSphere(t, 0.5f, true);
      AddModel(t);
    });
    AddTemplate("Cloud", GameplayObjectType::Cloud_1, [&](engine::SceneObject& t) {
      t.SetTag("Obstacle");
      t.SetLayer(9);
      // An effect kind named here needs a template of its own, because RecordingEffects asks the
      // game mode's pools for it. Both kinds used in this scene are registered at the end of the
      // list.
      t.AddComponent<Interactable>().EffectType = GameplayObjectType::ExplosionEffect;
      AddSphere(t, 1.0f, true);
      AddModel(t);
    });
    AddTemplate("Coin", GameplayObjectType::Coin, [&](engine::SceneObject& t) {
      t.SetTag("PlayerObjects");
      t.AddComponent<Interactable>().EffectType = GameplayObjectType::CoinPickupEffect;
      AddSphere(t, 0.5f, true);
      AddModel(t);
    });
    // Set up like the coin but without an ActiveModel, so the scene also holds an interactable
    // that has no model pair to switch.
    AddTemplate("Defence", GameplayObjectType::Defence, [&](engine::SceneObject& t) {
      t.SetTag("PlayerObjects");
      t.AddComponent<Interactable>().EffectType = GameplayObjectType::CoinPickupEffect;
      AddSphere(t, 0.5f, true);
    });
    // The effects are bare objects carrying just their SpawnableObject. That is enough to see
    // which kind was requested and whether it came back.
    AddTemplate("Explosion", GameplayObjectType::ExplosionEffect, [](engine::SceneObject&) {});
    AddTemplate("CoinPickup", GameplayObjectType::CoinPickupEffect, [](engine::SceneObject&) {});

    // The frame comes before the policy event so that the controllers have had a chance to start
    // before it is raised.
    Frame();
    // Ads come up once the policy is accepted.
    GameEventsSystem<GameModeEvent, bool>::Instance().Raise(GameModeEvent::IsPolicySigned, true);
  }

  /// The menu, then Play.
  void Play() {
    // Goes through the button handler instead of starting the game mode directly, so the UI takes
    // part in the change from menu to game.
    gameMode->PrepareGame();
    ui->PlayClicked();
  }

  /// A handed-out object of `type` at `position`, started.
  engine::SceneObject* Spawn(GameplayObjectType type, engine::Vec3 position = engine::Vec3(100, 0, 100)) {
    // The kind must have a template, since the result is used unchecked and an unknown kind gives
    // null. The position is set before the frame runs, so the object is not simulated at its old
    // place. The default lies about 141 units from the origin.
    engine::SceneObject* obj = gameMode->ObtainSpawnable(type);
    obj->GetTransform().SetPosition(position);
    Frame();
    return obj;
  }

  // Uses at(), which throws for a kind without a pool, where operator[] would try to insert an
  // empty one and hide the mistake.
  Pool& PoolOf(GameplayObjectType type) { return gameMode->PoolsDict.at(type); }
  // False for an object that is back in the pool and also for one that never belonged to it. Tests
  // that need to tell these apart must look at freeObjects too.
  bool IsOut(engine::SceneObject* obj, GameplayObjectType type) {
    auto& out = PoolOf(type).spawnedObjects;
    return std::find(out.begin(), out.end(), obj) != out.end();
  }

  /// One-shots played so far: clip name and effective volume.
  std::vector<std::pair<std::string, float>> OneShots() {
    // Rebuilt from the backend's call record on each use, so it covers the whole run and not just
    // the time since the last check. The cast relies on the runtime using the headless audio
    // backend.
    std::vector<std::pair<std::string, float>> out;
    auto& backend = static_cast<engine::HeadlessAudioBackend&>(Runtime().GetAudio());
    for (auto& call : backend.calls)
      if (call.kind == engine::HeadlessAudioBackend::Kind::PlayOneShot)
        out.emplace_back(call.clip, call.volume);
    return out;
  }
  // Compares whole clip names, unlike BusLog::Count, which matches prefixes.
  size_t OneShotCount(const std::string& clip) {
    size_t n = 0;
    for (auto& [name, volume] : OneShots()) n += name == clip;
    return n;
  }
  size_t Vibrations() {
    // Relies on the headless application backend in the same way as the audio helper does, and
    // counts its recorded vibration calls.
    auto& backend = static_cast<engine::HeadlessApplicationBackend&>(Runtime().GetApplication().Backend());
    size_t n = 0;
    for (auto& call : backend.calls) n += call.kind == engine::AppEvent::Vibrate;
    return n;
  }

  // The raw pointers here are null until Build() fills them, and the fixture does not delete what
  // they point to.
  engine::SceneObject* plane = nullptr;
  Character* planeCharacter = nullptr;
  engine::SphereCollider* planeCollider = nullptr;
  FollowTransform* camera = nullptr;
  engine::SceneObject* menuGroup = nullptr;
  engine::SceneObject* gameGroup = nullptr;
  engine::SceneObject* gameOverPanel = nullptr;
  engine::SceneObject* restartPanel = nullptr;
  engine::SceneObject* settingsPanel = nullptr;
  GameMode* gameMode = nullptr;
  SpawnEnemyController* spawner = nullptr;
  VisualEffectsController* effectsController = nullptr;
  // Held by value, and the effects controller is given its address, so that pointer is good for as
  // long as the fixture lives.
  RecordingEffects effects;
  SoundManager* sounds = nullptr;
  engine::AudioSource* efx = nullptr;
  engine::AudioSource* music = nullptr;
  FakeRewarded* rewarded = nullptr;
  AdsController* ads = nullptr;
  RecordingAchievements* achievements = nullptr;
  PopupController* popups = nullptr;
  UIController* ui = nullptr;
  // Stays silent until Listen() is called. A test that wants events calls it after Build().
  BusLog bus;

 private:
  static engine::AudioClipPtr Clip(const std::string& name) {
    auto clip = std::make_shared<engine::AudioClip>();
    clip->name = name;
    // Silent, but not empty, so the clip has some length. Tests recognise it by its name, which is
    // what OneShots() reports.
    clip->samples.assign(441, 0);
    return clip;
  }

  // Adds two children named after the template, such as "MissileModel" and "MissileWreck". The
  // wreck starts inactive, so a fresh object shows just its intact model. The template's name must
  // be final before this call.
  void AddModel(engine::SceneObject& t) {
    auto& model = t.AddComponent<ActiveModel>();
    model.Actived = &MakeTemplate(t.Name() + "Model", &t);
    model.Deactivated = &MakeTemplate(t.Name() + "Wreck", &t);
    model.Deactivated->SetActive(false);
  }

  template <class F>
  void AddTemplate(const std::string& name, GameplayObjectType type, F&& fill) {
    // The SpawnableObject with its kind goes on before fill runs, so fill can rely on it. The
    // template joins the game mode's list last, once it is complete, and gameMode must already be
    // set.
    auto& t = MakeTemplate(name);
    t.AddComponent<SpawnableObject>().type = type;
    fill(t);
    gameMode->spawnablesPrefubs.push_back(t.GetComponent<SpawnableObject>());
  }
};

}  // namespace contrail::test
