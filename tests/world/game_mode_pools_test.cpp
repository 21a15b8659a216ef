// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "core/event_channel.h"
#include "core/spawnable_object.h"
#include "engine/collider.h"
#include "engine/particle_system.h"
#include "engine/runtime.h"
#include "engine/scene.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "game/game_mode.h"
#include "support/fresh_runtime.h"
#include "world/obstacles_controller.h"
#include "world/visual_effects_controller.h"

namespace contrail {
namespace {

using engine::SceneObject;
using engine::Vec2;
using engine::Vec3;
using T = GameplayObjectType;

/// The field and the effects on the game mode's own object find its pools.
class GameModePoolsTest : public ::testing::Test {
 protected:
  // The type set here is the key under which the tests look up the matching pool in PoolsDict.
  SpawnableObject* Template(T type) {
    SceneObject& t = scene.CreateTemplate(ToString(type));
    auto& s = t.AddComponent<SpawnableObject>();
    s.type = type;
    t.AddComponent<engine::SphereCollider>();
    return &s;
  }

  // Members are initialised in the order they are declared, so the runtime must come before the
  // scene taken from it, and the scene before the objects created in it.
  test::FreshRuntime rt{3};
  engine::Scene& scene = rt.GetScene();
  SceneObject& plane = scene.CreateObject("plane");
  SceneObject& controllers = scene.CreateObject("controllers");
};

TEST_F(GameModePoolsTest, PlacesAndTakesBackThroughTheGameModesPools) {
  SpawnableObject* coin = Template(T::Coin);
  SpawnableObject* explosion = Template(T::ExplosionEffect);
  explosion->Object().AddComponent<engine::ParticleSystem>().duration = 0.5f;

  auto& gameMode = controllers.AddComponent<GameMode>();
  // The field below is given no spawnable source, unlike in the field's own tests, so its coin has
  // to come from the pools built from these templates.
  gameMode.spawnablesPrefubs = {coin, explosion};
  auto& field = controllers.AddComponent<ObstaclesController>();
  SpawnData record;
  record.type = T::Coin;
  // A maximum of 1 and an interval of 100 s keep the count at the one coin the first tick places:
  // the whole test runs for 0.9 s.
  record.maxCount = 1;
  record.timeBetweenSpawns = 100.0f;
  record.tileSize = Vec2(10, 10);
  record.maxDistanceFromPlayer = 500.0f;
  record.minScale = record.maxScale = 1.0f;
  record.radius = 1;
  field.spawnablesData = {record};
  field.originTransform = &plane.GetTransform();
  field.centerTransform = &plane.GetTransform();
  auto& effects = controllers.AddComponent<VisualEffectsController>();
  // The first tick runs the start hooks, so the records and transforms must be set by now.
  scene.Tick(0.1f);

  ASSERT_EQ(field.SpawnedObstacles().size(), 1u);
  SceneObject* placed = field.SpawnedObstacles().front();
  EXPECT_EQ(gameMode.PoolsDict.at(T::Coin).SpawnedCount(), 1);

  effects.Explode(T::ExplosionEffect, placed);
  EXPECT_EQ(gameMode.PoolsDict.at(T::ExplosionEffect).SpawnedCount(), 1);

  // The reset takes back the coin at once. The explosion returns by time instead: eight ticks of
  // 0.1 s make 0.8 s, past its 0.5 s duration.
  field.ResetToDefaults();
  EXPECT_FALSE(placed->ActiveSelf());
  EXPECT_EQ(gameMode.PoolsDict.at(T::Coin).SpawnedCount(), 0);
  for (int k = 0; k < 8; ++k) scene.Tick(0.1f);
  EXPECT_EQ(gameMode.PoolsDict.at(T::ExplosionEffect).SpawnedCount(), 0);
}

}  // namespace
}  // namespace contrail
