// SPDX-License-Identifier: MIT
// The default scene as built from the bundled designer data, run headless at
// 1/60 s frames: it plays without errors, asks for consent on a fresh data
// folder, names its buttons as scripts expect, and its tuning gives a game
// worth playing (checked in game time with a fixed seed).

#include "content/game_scene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "content/effect_looks.h"
#include "content/scene_builder.h"
#include "core/gameplay_object_type.h"
#include "engine/application.h"
#include "engine/button.h"
#include "engine/log.h"
#include "engine/particle_system.h"
#include "engine/press_area.h"
#include "engine/scene.h"
#include "engine/scene_object.h"
#include "engine/text.h"
#include "engine/trail_renderer.h"
#include "game/game_mode.h"
#include "sdk/platform.h"
#include "store/strore_controller.h"
#include "support/scene_fixture.h"
#include "ui/popup_controller.h"
#include "ui/popup_title.h"
#include "world/tile_controller.h"

namespace contrail::content {
namespace {

class GameSceneTest : public test::SceneFixture {
 protected:
  ~GameSceneTest() override { sdk::Platform::Reset(); }

  static nlohmann::json Bundled() {
    std::ifstream in(BundledScenePath());
    return nlohmann::json::parse(in);
  }

  void Build(const nlohmann::json& json = Bundled()) { scene_ = BuildGameScene(Runtime(), json); }

  void Click(const std::string& name) {
    ASSERT_EQ(engine::ClickButton(Scene(), name), engine::ClickResult::Clicked) << name;
  }

  /// Accepts the policy and presses Play.
  void StartPlaying() {
    Advance(0.5f);
    Click("AcceptPolicyButton");
    Advance(0.2f);
    Click("PlayButton");
  }

  int Errors() { return Runtime().GetLog().ErrorCount(); }

  GameScene scene_;
};

TEST_F(GameSceneTest, FillsEverythingTheProgramReads) {
  Build();
  const void* pointers[] = {
      scene_.controllers,  scene_.gameMode,  scene_.uiController, scene_.popupController, scene_.spawner,
      scene_.obstacles,    scene_.tiles,     scene_.detector,     scene_.store,           scene_.ads,
      scene_.sound,        scene_.planeSkin, scene_.planeInput,   scene_.plane,           scene_.cameraRig,
      scene_.camera,       scene_.menuLayer, scene_.gameLayer,    scene_.scoreLabel,      scene_.coinsLabel,
      scene_.leftArea,     scene_.rightArea, scene_.joystick,     scene_.joystickObject,  scene_.adNetwork,
      scene_.gameServices, scene_.analytics};
  for (size_t i = 0; i < std::size(pointers); ++i) EXPECT_NE(pointers[i], nullptr) << "GameScene field " << i;
  EXPECT_EQ(scene_.plane->CompareTag("PlayerObjects"), false);
}

TEST_F(GameSceneTest, FreshDataFolderAsksForConsentFirst) {
  Build();
  Frame();
  EXPECT_TRUE(scene_.popupController->IsOpen(PopupTitle::Policy));
  EXPECT_FALSE(scene_.menuLayer->ActiveInHierarchy());
  Click("AcceptPolicyButton");
  Frame();
  EXPECT_FALSE(scene_.popupController->IsOpen(PopupTitle::Policy));
  EXPECT_TRUE(scene_.menuLayer->ActiveInHierarchy());
  EXPECT_EQ(Errors(), 0);
}

TEST_F(GameSceneTest, PlaysSecondsOfFramesWithoutErrors) {
  Build();
  StartPlaying();
  EXPECT_TRUE(scene_.gameMode->IsGameStarted);
  scene_.rightArea->Press();
  Advance(2.0f);
  scene_.rightArea->Release();
  Advance(3.0f);
  EXPECT_EQ(Errors(), 0);
  EXPECT_GT(scene_.gameMode->SurviveTime, 0.0f);
  EXPECT_FALSE(scene_.tiles->Tiles().empty());
}

// Contrails from both wingtips while the plane flies, apart by its wingspan.
TEST_F(GameSceneTest, PlaneDrawsTwoContrailsInPlay) {
  Build();
  StartPlaying();
  Advance(2.0f);
  std::vector<engine::TrailRenderer*> trails;
  scene_.plane->GetComponentsInChildren(trails);
  ASSERT_EQ(trails.size(), 2u);
  std::vector<engine::TrailRenderer::Point> points;
  for (engine::TrailRenderer* t : trails) {
    t->CollectPoints(Runtime().GetTime().time, points);
    EXPECT_GT(points.size(), 3u);
  }
  const float apart =
      glm::distance(trails[0]->GetTransform().Position(), trails[1]->GetTransform().Position());
  EXPECT_GT(apart, 1.0f);
  EXPECT_EQ(Errors(), 0);
}

// The explosion's and the pickup's added systems all end within the
// designer's duration, which is what gameplay reads, and draw fully.
TEST_F(GameSceneTest, DressedEffectsEndWithinTheirDuration) {
  for (const auto type : {GameplayObjectType::ExplosionEffect, GameplayObjectType::CoinPickupEffect}) {
    engine::SceneObject& effect = Scene().CreateObject("Effect");
    auto& main = effect.AddComponent<engine::ParticleSystem>();
    main.duration = 0.6f;
    main.burstCount = 30;
    main.maxParticles = 60;
    DressEffect(Scene(), effect, main, type);
    std::vector<engine::ParticleSystem*> systems;
    effect.GetComponentsInChildren(systems);
    EXPECT_GE(systems.size(), 3u) << ToString(type);
    main.Simulate(0.0f, true, true);
    main.Play();
    for (engine::ParticleSystem* ps : systems) {
      EXPECT_LE(ps->startLifetime, 0.6f) << ps->Object().Name();
      EXPECT_FALSE(ps->loop);
      EXPECT_GT(ps->ParticleCount(), 0) << ps->Object().Name();
    }
    EXPECT_FLOAT_EQ(main.duration, 0.6f);
    Advance(0.7f);
    for (engine::ParticleSystem* ps : systems) EXPECT_EQ(ps->ParticleCount(), 0) << ps->Object().Name();
  }
}

TEST_F(GameSceneTest, ButtonsCarryTheNamesScriptsUse) {
  Build();
  Frame();
  const char* names[] = {
      "PlayButton",           "SettingsButton",     "StoreButton",    "LeaderboardButton", "RateButton",
      "CloseSettingsButton",  "MusicButton",        "SoundsButton",   "VibroButton",       "AreaInputButton",
      "JoystrickInputButton", "CloseStoreButton",   "ContinueButton", "DeclineButton",     "RestartButton",
      "AcceptPolicyButton",   "RejectPolicyButton", "TermsButton",    "PrivacyButton"};
  for (const char* name : names) EXPECT_NE(engine::FindButton(Scene(), name), nullptr) << name;

  const size_t cells = scene_.store->StoreItems().size();
  ASSERT_GE(cells, 8u);
  for (size_t i = 0; i < cells; ++i)
    EXPECT_NE(engine::FindButton(Scene(), "StoreCell" + std::to_string(i)), nullptr) << i;
}

TEST_F(GameSceneTest, StoreCellRunsTheButtonThatShows) {
  Build();
  StartPlaying();
  Advance(0.1f);
  scene_.gameMode->DeclinedContinue();  // back to the menu, where the store opens
  Advance(1.0f);
  Click("StoreButton");
  Frame();
  // Cell 1 is for sale and the player has no coins: the tap buys nothing.
  Click("StoreCell1");
  EXPECT_EQ(scene_.store->currentlySelected, scene_.store->StoreItems()[0]);
  // Cell 0 is the free default skin, owned: the tap chooses it again.
  Click("StoreCell0");
  EXPECT_EQ(scene_.store->currentlySelected, scene_.store->StoreItems()[0]);
  EXPECT_EQ(Errors(), 0);
}

TEST_F(GameSceneTest, PolicyLinksOpenTheShippedPages) {
  Build();
  Frame();
  std::vector<std::string> urls;
  auto listener = engine::Delegate<engine::AppEvent, const std::string&>::FromCallable(
      [&](engine::AppEvent e, const std::string& url) {
        if (e == engine::AppEvent::OpenURL) urls.push_back(url);
      });
  Runtime().GetApplication().listeners.Add(listener);
  Click("PrivacyButton");
  Click("TermsButton");
  Runtime().GetApplication().listeners.Remove(listener);
  ASSERT_EQ(urls.size(), 2u);
  const std::string docs = std::string("file://") + CONTRAIL_SOURCE_DIR + "/docs/";
  EXPECT_EQ(urls[0], docs + "privacy.html");
  EXPECT_EQ(urls[1], docs + "terms.html");
}

// A plane that never steers flies into the missiles within a minute.
TEST_F(GameSceneTest, PlaneThatNeverSteersIsCaughtWithinAMinute) {
  Build();
  StartPlaying();
  float t = 0.0f;
  while (scene_.gameMode->IsGameStarted && t < 60.0f) {
    Frame();
    t += kFrame;
  }
  EXPECT_FALSE(scene_.gameMode->IsGameStarted) << "still flying after " << t << " s";
  EXPECT_FALSE(scene_.plane->ActiveSelf());
  EXPECT_EQ(Errors(), 0);
}

// Without missiles, the field keeps laying coins, clouds and pickups ahead of
// a plane, close enough to its path that a turn of the plane reaches them.
TEST_F(GameSceneTest, FieldObjectsAppearWithinReachOfThePlanesPath) {
  nlohmann::json json = Bundled();
  json["SpawnEnemyController"]["maxEnemyCount"] = 0;
  json["Player"]["Character"]["defaultHealth"] = 1000;
  Build(json);
  StartPlaying();

  constexpr float kAside = 15.0f;  // within this of the line the plane flies along
  constexpr float kAhead = 70.0f;
  std::map<GameplayObjectType, int> ahead;
  for (int i = 0; i < 60 * 60; ++i) {
    // A gentle meander: a short turn every few seconds, alternating sides.
    const int phase = i % 480;
    engine::PressArea* side = (i / 480) % 2 ? scene_.leftArea : scene_.rightArea;
    if (phase == 0) side->Press();
    if (phase == 30) side->Release();
    Frame();
    if (i % 30 != 0) continue;
    const engine::Transform& plane = scene_.plane->GetTransform();
    for (const auto& [type, pool] : scene_.gameMode->PoolsDict) {
      if (type < GameplayObjectType::Cloud_1 || type > GameplayObjectType::Defence) continue;
      for (engine::SceneObject* o : pool.spawnedObjects) {
        const engine::Vec3 d = o->GetTransform().Position() - plane.Position();
        const float along = glm::dot(d, plane.Forward());
        const float aside = std::fabs(glm::dot(d, plane.Right()));
        if (along > 0.0f && along < kAhead && aside < kAside) ++ahead[type];
      }
    }
  }
  EXPECT_GT(ahead[GameplayObjectType::Coin], 0);
  EXPECT_GT(ahead[GameplayObjectType::Defence], 0);
  EXPECT_GT(ahead[GameplayObjectType::Cloud_1] + ahead[GameplayObjectType::Cloud_2] +
                ahead[GameplayObjectType::Cloud_3],
            0);
  EXPECT_EQ(Errors(), 0);
}

}  // namespace
}  // namespace contrail::content
