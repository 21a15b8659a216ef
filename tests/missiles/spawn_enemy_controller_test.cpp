// SPDX-License-Identifier: MIT
#include "missiles/spawn_enemy_controller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "core/spawnable_object.h"
#include "engine/transform.h"
#include "missile_fixture.h"
#include "missiles/spawn_in_radius_method.h"

namespace contrail::test {
namespace {

using engine::Vec3;

// Checks how the spawner fills the scene up to its limit on a timed routine, and how the radius
// method picks a place and a missile type. Most tests put a recording pool manager, the spawner
// and the method on one object, then step frames: the first runs the start hook, later passes
// follow the interval. A spawn goes through Obtain and a dismissal through Free, which only notes
// the request, so the spawner's own list can be compared with both records. Deaths arrive through
// the shared event system. The last tests use the method without a spawner.
class SpawnerTest : public MissileTest {
 protected:
  // Call once, before the first Frame, so that the start hook finds the components and settings in
  // place.
  void Build(int32_t maxEnemies, float interval, bool withTimeManager = true) {
    origin = &Make("Origin");
    missile = &MakeTemplate("Missile");
    missile->AddComponent<SpawnableObject>().type = GameplayObjectType::Missile_1;

    controllers = &Make("Controllers");
    // The pools double as the time manager, so leaving them out takes away both and `pools` stays
    // null.
    if (withTimeManager) {
      pools = &controllers->AddComponent<RecordingPools>();
      pools->pools.emplace(GameplayObjectType::Missile_1, Pool(missile, 2));
    }
    spawner = &controllers->AddComponent<SpawnEnemyController>();
    spawner->maxEnemyCount = maxEnemies;
    spawner->intervalBetweenSpawns = interval;
    spawner->spawnObjectDatas = {SpawnObjectData{GameplayObjectType::Missile_1, 1.0f}};
    method = &controllers->AddComponent<SpawnInRadiusMethod>();
    method->originTransform = &origin->GetTransform();
    method->radius = 40.0f;
    // No deviation makes the spawn point exact: 40 units straight ahead of the origin.
    method->maxAngleDeviationInDegrees = 0.0f;
  }

  // Counts the spawner's list, not the active objects: a dismissed missile leaves the list, though
  // the recording pools never switch it off.
  size_t Alive() const { return spawner->spawnedObjects.size(); }

  engine::SceneObject* origin = nullptr;
  engine::SceneObject* missile = nullptr;
  engine::SceneObject* controllers = nullptr;
  RecordingPools* pools = nullptr;
  SpawnEnemyController* spawner = nullptr;
  SpawnInRadiusMethod* method = nullptr;
};

TEST_F(SpawnerTest, KeepsAtMostTheLimitAndADeathFreesASlot) {
  Build(2, 1.0f);
  spawner->SetIsSpawnEnabled(true);
  Frame(0.1f);  // start hook: the first pass spawns at once
  EXPECT_EQ(Alive(), 1u);
  Advance(1.0f, 0.1f);
  EXPECT_EQ(Alive(), 2u);
  Advance(2.0f, 0.1f);  // two more passes at the limit
  EXPECT_EQ(Alive(), 2u);
  EXPECT_EQ(pools->obtained.size(), 2u);

  // Both pointers are taken before the death, which erases the first entry and moves the second to
  // index 0.
  engine::SceneObject* first = spawner->spawnedObjects[0];
  engine::SceneObject* second = spawner->spawnedObjects[1];
  RaiseDied(first);
  ASSERT_EQ(spawner->spawnedObjects.size(), 1u);
  EXPECT_EQ(spawner->spawnedObjects[0], second);
  ASSERT_EQ(pools->freed.size(), 1u);
  EXPECT_EQ(pools->freed[0].first, first);
  EXPECT_FLOAT_EQ(pools->freed[0].second, spawner->durationThatObjectLastInSceneAfterDismissRequest);
  EXPECT_EQ(Alive(), 1u);
  Advance(1.0f, 0.1f);
  EXPECT_EQ(Alive(), 2u);
  EXPECT_EQ(pools->obtained.size(), 3u);
}

// The routine's first pass, at about 0.1 s, skips and starts a 3 s wait, so the next is due near
// 3.1 s. The checks fall on either side of it, at about 2.85 and 3.15 s, and then around the
// following pass near 6.1 s.
TEST_F(SpawnerTest, FirstMissileAfterEnablingComesAtTheEndOfTheRunningWait) {
  Build(9, 3.0f);
  Frame(0.1f);  // disabled: the routine runs and only skips
  Advance(0.9f, 0.1f);
  spawner->SetIsSpawnEnabled(true);  // one second into a three-second wait
  Advance(1.85f, 0.1f);
  EXPECT_EQ(Alive(), 0u);
  Advance(0.3f, 0.1f);
  EXPECT_EQ(Alive(), 1u);
  Advance(2.8f, 0.1f);
  EXPECT_EQ(Alive(), 1u);
  Advance(0.3f, 0.1f);
  EXPECT_EQ(Alive(), 2u);
}

TEST_F(SpawnerTest, PlacesTheMissileAndReadsTheIntervalAnew) {
  Build(9, 1.0f);
  origin->GetTransform().SetPosition(Vec3(3, 0, -2));
  origin->GetTransform().SetEulerAngles(Vec3(0, 90, 0));
  spawner->SetIsSpawnEnabled(true);
  Frame(0.1f);
  ASSERT_EQ(Alive(), 1u);
  // A yaw of 90 degrees turns the heading to +x, so 40 units ahead of (3, 0, -2) is x = 43 with z
  // unchanged.
  const Vec3 p = spawner->spawnedObjects[0]->GetTransform().Position();
  EXPECT_NEAR(p.x, 43.0f, 1e-4f);
  EXPECT_NEAR(p.z, -2.0f, 1e-4f);
  EXPECT_TRUE(spawner->spawnedObjects[0]->ActiveSelf());

  // The interval is read when a wait begins: the second missile still comes after 1 s, the third
  // only 5 s after that.
  spawner->intervalBetweenSpawns = 5.0f;  // the wait already running stays 1 s
  Advance(1.0f, 0.1f);
  EXPECT_EQ(Alive(), 2u);
  Advance(4.8f, 0.1f);
  EXPECT_EQ(Alive(), 2u);
  Advance(0.3f, 0.1f);
  EXPECT_EQ(Alive(), 3u);
}

TEST_F(SpawnerTest, DeathOfAnObjectItNeverSpawnedStillGoesToThePools) {
  Build(9, 1.0f);
  // Spawning was never enabled here, so the handling of deaths does not depend on it.
  Frame(0.1f);
  engine::SceneObject& plane = Make("Plane");
  RaiseDied(&plane);
  ASSERT_EQ(pools->freed.size(), 1u);
  EXPECT_EQ(pools->freed[0].first, &plane);
  // Build leaves the delay alone, so this pins the spawner's default of 3 seconds.
  EXPECT_FLOAT_EQ(pools->freed[0].second, 3.0f);
}

TEST_F(SpawnerTest, ResetDefaultsStopsSpawningAndDismissesEveryMissileInOrder) {
  Build(9, 1.0f);
  spawner->SetIsSpawnEnabled(true);
  Frame(0.1f);
  Advance(2.0f, 0.1f);
  ASSERT_EQ(Alive(), 3u);
  // A copy, because ResetDefaults empties the list it is compared with.
  const std::vector<engine::SceneObject*> before = spawner->spawnedObjects;

  spawner->ResetDefaults();
  EXPECT_FALSE(spawner->IsSpawnEnabled());
  EXPECT_TRUE(spawner->spawnedObjects.empty());
  ASSERT_EQ(pools->freed.size(), 3u);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(pools->freed[i].first, before[i]);
  // Long enough for several more passes at the 1 s interval, none of which may obtain anything.
  Advance(3.0f, 0.1f);
  EXPECT_EQ(pools->obtained.size(), 3u);
}

TEST_F(SpawnerTest, WithoutATimeManagerThereIsNoSubscriptionAndNoRoutine) {
  Build(9, 1.0f, false);
  auto& died = GameEventsSystem<CharacterEvent, engine::SceneObject*>::Instance();
  // Counted before the start hook runs, and compared rather than expected to be zero, since the
  // event system is shared and may hold other handlers.
  const size_t handlers = died.HandlerCount(CharacterEvent::CharacterDied);
  spawner->SetIsSpawnEnabled(true);
  Frame(0.1f);
  EXPECT_EQ(ErrorsWith("TimeManager in object spawner can't be null!"), 1u);
  EXPECT_EQ(died.HandlerCount(CharacterEvent::CharacterDied), handlers);
  EXPECT_EQ(Scene().ActiveRoutineCount(), 0u);
  EXPECT_EQ(spawner->TimeManager(), nullptr);
}

TEST_F(SpawnerTest, NoMissileTypeSkipsThePassLogsOnceAndKeepsTheRoutine) {
  Build(9, 1.0f);
  spawner->spawnObjectDatas.clear();
  spawner->SetIsSpawnEnabled(true);
  Frame(0.1f);
  // About three more passes meet the empty list, yet the error is expected only once.
  Advance(3.0f, 0.1f);
  EXPECT_TRUE(spawner->spawnedObjects.empty());
  EXPECT_TRUE(pools->obtained.empty());
  EXPECT_EQ(ErrorsWith("No missile type to spawn"), 1u);

  // Filling the list lets the next pass spawn, which shows that the routine outlived the skipped
  // ones.
  spawner->spawnObjectDatas = {SpawnObjectData{GameplayObjectType::Missile_1, 0.3f}};
  Advance(1.0f, 0.1f);
  EXPECT_EQ(Alive(), 1u);
}

// Spawn points: at `radius` from the origin, within the arc around its heading.
class SpawnPointTest : public MissileTest, public ::testing::WithParamInterface<float> {};

TEST_P(SpawnPointTest, LieAtTheRadiusWithinTheArcAroundTheHeading) {
  const float deviation = GetParam();
  auto& origin = Make("Origin");
  origin.GetTransform().SetPosition(Vec3(5, 1, -3));
  origin.GetTransform().SetEulerAngles(Vec3(0, 30, 0));
  auto& method = Make("Method").AddComponent<SpawnInRadiusMethod>();
  method.originTransform = &origin.GetTransform();
  method.radius = 25.0f;
  method.maxAngleDeviationInDegrees = deviation;

  const Vec3 heading = origin.GetTransform().Forward();
  float widest = 0.0f;
  for (int i = 0; i < 400; ++i) {
    const Vec3 offset = method.GetSpawnPosition(SpawnObjectData{}) - Vec3(5, 1, -3);
    EXPECT_NEAR(glm::length(offset), 25.0f, 1e-3f);
    EXPECT_NEAR(offset.y, 0.0f, 1e-4f);
    // The angle is unsigned, from 0 to 180 degrees, so one bound covers both sides of the heading.
    const float off = engine::Angle(heading, offset);
    EXPECT_LE(off, deviation + 0.01f);
    widest = std::max(widest, off);
  }
  // Without deviation there is no spread to measure, so the exact point is checked: yaw 30 gives x
  // = 5 + 12.5 and z = -3 + 21.65.
  if (deviation == 0.0f) {
    const Vec3 ahead = method.GetSpawnPosition(SpawnObjectData{});
    EXPECT_NEAR(ahead.x, 5.0f + 25.0f * std::sin(30.0f * engine::kDeg2Rad), 1e-4f);
    EXPECT_NEAR(ahead.z, -3.0f + 25.0f * std::cos(30.0f * engine::kDeg2Rad), 1e-4f);
  } else {
    // The draws spread over the arc, not just its centre.
    EXPECT_GT(widest, deviation * 0.9f);
  }
}

// No arc, a narrow one, and 180 degrees to either side, which is the full circle.
INSTANTIATE_TEST_SUITE_P(Deviations, SpawnPointTest, ::testing::Values(0.0f, 30.0f, 180.0f));

TEST_F(MissileTest, SelectSpawnDataGivesEveryEntryTheSameShare) {
  SpawnInRadiusMethod method;
  const std::vector<SpawnObjectData> datas{{GameplayObjectType::Missile_1, 0.9f},
                                           {GameplayObjectType::Missile_2, 0.0f},
                                           {GameplayObjectType::Missile_2, 0.0f},
                                           {GameplayObjectType::Missile_3, 0.1f}};
  std::map<GameplayObjectType, int> counts;
  for (int i = 0; i < 4000; ++i) ++counts[method.SelectSpawnData(datas).type];
  // Player is what an empty list yields, so its absence shows that each draw chose an entry.
  // Asking with count() avoids the entry that operator[] would insert.
  EXPECT_EQ(counts.count(GameplayObjectType::Player), 0u);
  // The designer's probability is not consulted; a repeated type doubles its share.
  EXPECT_NEAR(counts[GameplayObjectType::Missile_1], 1000, 120);
  // Two of four entries give 4000 * 2 / 4 = 2000. The tolerances are over four standard deviations
  // (about 32 here, 27 for a single entry), so chance alone rarely fails them.
  EXPECT_NEAR(counts[GameplayObjectType::Missile_2], 2000, 150);
  EXPECT_NEAR(counts[GameplayObjectType::Missile_3], 1000, 120);
  EXPECT_EQ(method.SelectSpawnData({}).type, GameplayObjectType::Player);
}

}  // namespace
}  // namespace contrail::test
