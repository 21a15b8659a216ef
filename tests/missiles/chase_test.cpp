// SPDX-License-Identifier: MIT
// A missile chasing a plane that flies straight, in a small game scene with
// the game mode's pools, the spawner and the flight tuning of the game.

#include <gtest/gtest.h>

#include "core/spawnable_object.h"
#include "engine/collider.h"
#include "engine/transform.h"
#include "game/character.h"
#include "game/enemy_character.h"
#include "game/game_mode.h"
#include "missile_fixture.h"
#include "missiles/spawn_enemy_controller.h"
#include "missiles/spawn_in_radius_method.h"

namespace contrail::test {
namespace {

using engine::Vec2;
using engine::Vec3;

// Tuning of the kind the game flies with: the plane cruises at 12 u/s, a
// missile tops out at 22 u/s and turns 2 deg/s per degree off its aim.
constexpr Vec2 kPlaneSpeed{6.0f, 12.0f};
constexpr float kPlaneTurnGain = 90.0f;
constexpr Vec2 kMissileSpeed{10.0f, 22.0f};
constexpr float kMissileTurnGain = 2.0f;

/// Holds the throttle open and the stick centred.
class StraightFlight : public engine::Behaviour {
 public:
  Engine* engine = nullptr;

 protected:
  void OnPhysicsStep() override { engine->HandleInput(1.0f, 0.0f); }

  ENGINE_COMPONENT(StraightFlight)
};

class ChaseTest : public MissileTest, public ::testing::WithParamInterface<float> {
 protected:
  void Build() {
    plane = &Make("Plane");
    plane->SetTag("Player");
    planeCharacter = &plane->AddComponent<Character>();
    AddSphere(*plane, 0.8f, false);
    Engine& planeEngine = AddEngine(*plane, kPlaneSpeed, kPlaneTurnGain);
    plane->AddComponent<StraightFlight>().engine = &planeEngine;

    auto& missile = MakeTemplate("Missile");
    missile.SetTag("Enemy");
    auto& spawnable = missile.AddComponent<SpawnableObject>();
    spawnable.type = GameplayObjectType::Missile_1;
    missile.AddComponent<EnemyCharacter>();
    AddSphere(missile, 0.6f, true);
    Engine& missileEngine = AddEngine(missile, kMissileSpeed, kMissileTurnGain);
    AddGuidance(missile, missileEngine, plane);

    auto& controllers = Make("Controllers");
    gameMode = &controllers.AddComponent<GameMode>();
    gameMode->Player = plane;
    gameMode->spawnablesPrefubs = {&spawnable};
    spawner = &controllers.AddComponent<SpawnEnemyController>();
    spawner->maxEnemyCount = 1;
    spawner->intervalBetweenSpawns = 0.5f;
    spawner->spawnObjectDatas = {SpawnObjectData{GameplayObjectType::Missile_1, 1.0f}};
    auto& method = controllers.AddComponent<SpawnInRadiusMethod>();
    method.originTransform = &plane->GetTransform();
    method.radius = 40.0f;
    method.maxAngleDeviationInDegrees = 0.0f;
  }

  engine::SceneObject* plane = nullptr;
  Character* planeCharacter = nullptr;
  GameMode* gameMode = nullptr;
  SpawnEnemyController* spawner = nullptr;
};

TEST_P(ChaseTest, MissileCatchesAPlaneFlyingStraight) {
  const float bearing = GetParam();
  Build();
  Frame();
  Advance(3.0f);  // the plane is up to cruising speed before the game starts
  gameMode->StartGame();
  while (spawner->spawnedObjects.empty() && gameMode->SurviveTime < 1.0f) Frame();
  ASSERT_EQ(spawner->spawnedObjects.size(), 1u);
  engine::SceneObject* missile = spawner->spawnedObjects[0];

  const engine::Transform& body = plane->GetTransform();
  const Vec3 spawnOffset = missile->GetTransform().Position() - body.Position();
  EXPECT_NEAR(glm::length(spawnOffset), 40.0f, 0.01f);
  EXPECT_NEAR(engine::Angle(body.Forward(), spawnOffset), 0.0f, 0.01f);
  if (bearing != 0.0f)
    missile->GetTransform().SetPosition(body.Position() +
                                        40.0f * (engine::AngleAxis(bearing, Vec3(0, 1, 0)) * body.Forward()));

  float flown = 0.0f;
  while (planeCharacter->IsAlive() && flown < 20.0f) {
    Frame();
    flown += kFrame;
  }
  EXPECT_FALSE(planeCharacter->IsAlive()) << "missile at bearing " << bearing << " still chasing after 20 s";
  EXPECT_FALSE(missile->GetComponent<Character>()->IsAlive());
  // The plane flew straight all along.
  EXPECT_NEAR(body.Position().x, 0.0f, 1e-3f);
}

// Ahead is where the spawner puts missiles with no arc; the others start the
// chase from the side and from behind.
INSTANTIATE_TEST_SUITE_P(Bearings, ChaseTest, ::testing::Values(0.0f, 90.0f, -135.0f, 180.0f));

}  // namespace
}  // namespace contrail::test
