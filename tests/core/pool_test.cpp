// SPDX-License-Identifier: MIT
#include "core/pool.h"

#include <gtest/gtest.h>

#include <vector>

#include "allocation_counter.h"
#include "core/spawnable_object.h"
#include "engine/runtime.h"
#include "engine/scene.h"
#include "engine/scene_object.h"
#include "support/fresh_runtime.h"

namespace contrail {
namespace {

// Tests a Pool that hands out clones of a template object and takes them back for reuse. Obtain
// takes the front entry of freeObjects, or clones the template when there is none, and appends it
// to spawnedObjects; Free deactivates the object and puts it at the end of freeObjects. The tests
// compare these lists with the scene's object count and with Pool::ClonesMade(), so an object that
// is lost, listed twice or cloned needlessly shows up.
class PoolTest : public ::testing::Test {
 protected:
  PoolTest() : prefab_(runtime_.GetScene().CreateTemplate("Coin")) {
    auto& spawnable = prefab_.AddComponent<SpawnableObject>();
    spawnable.type = GameplayObjectType::Coin;
    spawnable.DelayOnFree = 1.5f;
  }
  engine::Scene& GetScene() { return runtime_.GetScene(); }

  test::FreshRuntime runtime_;
  // Declared after runtime_ because it is initialised from that runtime's scene, and members are
  // initialised in the order of their declaration.
  engine::SceneObject& prefab_;
};

TEST_F(PoolTest, MadeInAdvanceClonesAreFreeAndInactive) {
  Pool pool(&prefab_, 2);
  ASSERT_EQ(pool.freeObjects.size(), 2u);
  EXPECT_EQ(pool.SpawnedCount(), 0);
  // The template is not counted among the scene's objects, so only the two clones appear.
  EXPECT_EQ(GetScene().ObjectCount(), 2u);
  for (engine::SceneObject* obj : pool.freeObjects) {
    EXPECT_FALSE(obj->ActiveSelf());
    EXPECT_NE(obj, &prefab_);
    ASSERT_NE(obj->GetComponent<SpawnableObject>(), nullptr);
    EXPECT_EQ(obj->GetComponent<SpawnableObject>()->type, GameplayObjectType::Coin);
    EXPECT_EQ(obj->GetComponent<SpawnableObject>()->DelayOnFree, 1.5f);
  }
}

TEST_F(PoolTest, GrowsByOneCloneWhenAskedWhileEmpty) {
  Pool pool(&prefab_, 2);
  const std::vector<engine::SceneObject*> premade = pool.freeObjects;
  engine::SceneObject* first = pool.Obtain();
  engine::SceneObject* second = pool.Obtain();
  EXPECT_EQ(first, premade[0]);
  EXPECT_EQ(second, premade[1]);
  EXPECT_TRUE(first->ActiveSelf());
  EXPECT_TRUE(second->ActiveSelf());

  // The count belongs to the class and not to this pool, so the test compares two readings and
  // does not expect a fixed number.
  const uint64_t clonesBefore = Pool::ClonesMade();
  engine::SceneObject* third = pool.Obtain();
  EXPECT_EQ(Pool::ClonesMade(), clonesBefore + 1);
  EXPECT_NE(third, first);
  EXPECT_NE(third, second);
  EXPECT_EQ(GetScene().ObjectCount(), 3u);
  EXPECT_EQ(pool.SpawnedCount(), 3);
  EXPECT_EQ(pool.spawnedObjects, (std::vector<engine::SceneObject*>{first, second, third}));
  EXPECT_TRUE(pool.freeObjects.empty());
}

TEST_F(PoolTest, NewCloneKeepsTheTemplatesActiveState) {
  prefab_.SetActive(false);
  Pool pool(&prefab_);
  // The pool has no free clone, so this one is made now and keeps the template's inactive state.
  // It counts as handed out all the same.
  engine::SceneObject* obj = pool.Obtain();
  EXPECT_FALSE(obj->ActiveSelf());
  EXPECT_EQ(pool.SpawnedCount(), 1);
}

TEST_F(PoolTest, FirstReturnedIsFirstReused) {
  Pool pool(&prefab_);
  engine::SceneObject* a = pool.Obtain();
  engine::SceneObject* b = pool.Obtain();
  pool.Free(a);
  pool.Free(b);
  EXPECT_FALSE(a->ActiveSelf());
  EXPECT_EQ(pool.Obtain(), a);
  EXPECT_EQ(pool.Obtain(), b);
  EXPECT_EQ(GetScene().ObjectCount(), 2u);
}

TEST_F(PoolTest, ReturningTwiceLeavesOneFreeEntry) {
  Pool pool(&prefab_);
  engine::SceneObject* a = pool.Obtain();
  pool.Free(a);
  // The second return finds the object already free and must not list it again, or two later calls
  // of Obtain would hand out the same object.
  pool.Free(a);
  EXPECT_EQ(pool.freeObjects, std::vector<engine::SceneObject*>{a});
  EXPECT_EQ(pool.SpawnedCount(), 0);
  pool.Free(nullptr);
  EXPECT_EQ(pool.freeObjects.size(), 1u);
}

TEST_F(PoolTest, ObjectOfNoPoolJoinsOnReturn) {
  Pool pool(&prefab_);
  engine::SceneObject& stranger = GetScene().CreateObject("Stranger");
  // Free does not require that the pool made the object; a foreign one is deactivated and queued
  // like the rest.
  pool.Free(&stranger);
  EXPECT_FALSE(stranger.ActiveSelf());
  EXPECT_EQ(pool.Obtain(), &stranger);
  EXPECT_TRUE(stranger.ActiveSelf());
}

TEST_F(PoolTest, PullBackReturnsEverythingInHandOutOrder) {
  // One clone is made in advance, so b and c come from growing; the order of return follows the
  // handing out, not the origin.
  Pool pool(&prefab_, 1);
  engine::SceneObject* a = pool.Obtain();
  engine::SceneObject* b = pool.Obtain();
  engine::SceneObject* c = pool.Obtain();
  pool.PullBackSpawnedObjects();
  EXPECT_EQ(pool.SpawnedCount(), 0);
  EXPECT_EQ(pool.freeObjects, (std::vector<engine::SceneObject*>{a, b, c}));
  for (auto* obj : {a, b, c}) EXPECT_FALSE(obj->ActiveSelf());
}

TEST_F(PoolTest, ClearDestroysOnlyTheFreeObjects) {
  Pool pool(&prefab_, 3);
  engine::SceneObject* out = pool.Obtain();
  pool.Clear();
  EXPECT_TRUE(pool.freeObjects.empty());
  // Clear empties the list at once, but the scene is counted after a tick, when the two destroyed
  // clones are gone and the one handed out remains.
  GetScene().Tick(1.0f / 60);
  ASSERT_EQ(GetScene().ObjectCount(), 1u);
  EXPECT_EQ(GetScene().Objects()[0], out);

  // The handed-out object can still come back and be reused.
  pool.Free(out);
  EXPECT_EQ(pool.Obtain(), out);
  EXPECT_EQ(GetScene().ObjectCount(), 1u);
}

TEST_F(PoolTest, SteadyStateReuseDoesNotGrow) {
  Pool pool(&prefab_, 2);
  for (int round = 0; round < 50; ++round) {
    engine::SceneObject* a = pool.Obtain();
    engine::SceneObject* b = pool.Obtain();
    // Returning b before a makes the two clones swap places each round, so reuse is tested in
    // changing order.
    pool.Free(b);
    pool.Free(a);
  }
  EXPECT_EQ(GetScene().ObjectCount(), 2u);
  EXPECT_EQ(pool.freeObjects.size(), 2u);
}

TEST_F(PoolTest, ObjectsMadeWhileGrowingGoAndComeBackWithoutAllocating) {
  Pool pool(&prefab_, 2);
  std::vector<engine::SceneObject*> out;
  out.reserve(16);
  // Two clones exist in advance and fourteen are made here. The lists must gain room for all
  // sixteen during this growth, since the returns below may not allocate.
  for (int i = 0; i < 16; ++i) out.push_back(pool.Obtain());
  const uint64_t clones = Pool::ClonesMade();

  // All of them free at once for the first time, then all out again.
  testing::StartCountingAllocations();
  for (engine::SceneObject* obj : out) pool.Free(obj);
  for (int i = 0; i < 16; ++i) pool.Obtain();
  EXPECT_EQ(testing::StopCountingAllocations(), 0);
  EXPECT_EQ(Pool::ClonesMade(), clones);
  EXPECT_EQ(pool.SpawnedCount(), 16);
}

}  // namespace
}  // namespace contrail
