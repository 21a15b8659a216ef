// SPDX-License-Identifier: MIT
// The game mode's pools: growth, first returned first reused, and the order
// of the steps of handing an object out and taking it back.

#include "engine/log.h"
#include "game_scene.h"

namespace contrail::test {
namespace {

/// Notes the pool calls it hears, and what the object looked like then.
class PoolProbe : public engine::Behaviour, public Poolable {
 public:
  // Not owned. It has to be set before the first obtain, because the handlers write through it
  // unchecked. The test sets it on the template, and the clone is expected to log to the same
  // vector under the same name.
  std::vector<std::string>* log = nullptr;
  std::string name;
  // Reads the collider and the character at the moment of the call, so the text shows which steps
  // the game mode had already done. Both components must be on the same object, as neither lookup
  // is checked for null.
  void OnObtain() override {
    auto* collider = Object().GetComponent<engine::Collider>();
    auto* character = Object().GetComponent<Character>();
    log->push_back(name + ".OnObtain collider=" + (collider->Enabled() ? "on" : "off") +
                   " handlers=" + std::to_string(character->CollisionDispatcher.Count()));
  }
  void ResetDefault() override { log->push_back(name + ".ResetDefault"); }
  void OnFree() override {
    auto* collider = Object().GetComponent<engine::Collider>();
    log->push_back(name + ".OnFree collider=" + (collider->Enabled() ? "on" : "off"));
  }

  ENGINE_COMPONENT(PoolProbe)
};

class PoolTest : public GameScene {
 protected:
  // The bus starts listening after Build(), so the policy event raised there does not appear in
  // its lines.
  void SetUp() override {
    Build();
    bus.Listen();
  }
};

TEST_F(PoolTest, TwoInactiveClonesThenGrowth) {
  Pool& pool = PoolOf(GameplayObjectType::Missile_1);
  ASSERT_EQ(pool.freeObjects.size(), 2u);
  for (auto* obj : pool.freeObjects) EXPECT_FALSE(obj->ActiveSelf());
  // The pool starts with two free clones, so the third request has to grow it. The new object must
  // differ from the first two and count as spawned: 2 + 1 = 3.
  auto* a = gameMode->ObtainSpawnable(GameplayObjectType::Missile_1);
  auto* b = gameMode->ObtainSpawnable(GameplayObjectType::Missile_1);
  auto* c = gameMode->ObtainSpawnable(GameplayObjectType::Missile_1);
  EXPECT_NE(c, a);
  EXPECT_NE(c, b);
  EXPECT_TRUE(c->ActiveSelf());
  EXPECT_EQ(pool.SpawnedCount(), 3);

  // Returns join the back of the free list and requests take from its front. With a returned
  // before b, the next two requests must give a and then b.
  gameMode->FreeSpawnable(a);
  gameMode->FreeSpawnable(b);
  EXPECT_EQ(gameMode->ObtainSpawnable(GameplayObjectType::Missile_1), a);
  EXPECT_EQ(gameMode->ObtainSpawnable(GameplayObjectType::Missile_1), b);
}

// The scene has no template for this kind, so there is no pool to ask. The caller gets null and
// the log gains an error, which means callers must check the result for kinds that may be missing.
TEST_F(PoolTest, UnknownKindGivesNothing) {
  EXPECT_EQ(gameMode->ObtainSpawnable(GameplayObjectType::Missile_5), nullptr);
  EXPECT_GT(Runtime().GetLog().ErrorCount(), 0);
}

TEST_F(PoolTest, ObtainAndFreeStepOrder) {
  // A template with two pooled behaviours besides its character.
  std::vector<std::string> log;
  auto& t = MakeTemplate("Probe");
  t.AddComponent<SpawnableObject>().type = GameplayObjectType::Missile_2;
  t.AddComponent<Character>();
  AddSphere(t, 0.5f, true);
  auto& first = t.AddComponent<PoolProbe>();
  first.name = "A";
  first.log = &log;
  auto& second = t.AddComponent<PoolProbe>();
  second.name = "B";
  second.log = &log;
  // The scene's pools already exist by now, so this one is put in by hand. Its initial size of 0
  // forces the first request to clone the template.
  gameMode->PoolsDict.emplace(GameplayObjectType::Missile_2, Pool(&t, 0));

  engine::SceneObject* obj = gameMode->ObtainSpawnable(GameplayObjectType::Missile_2);
  // Each behaviour gets OnObtain and ResetDefault together before the next one gets either, in the
  // order they were added. The collider is already on and one collision handler is already
  // subscribed when the first hook runs.
  EXPECT_EQ(log, (std::vector<std::string>{"A.OnObtain collider=on handlers=1", "A.ResetDefault",
                                           "B.OnObtain collider=on handlers=1", "B.ResetDefault"}));
  log.clear();
  bus.lines.clear();

  // The event comes last: by then the object is back among the free ones.
  struct Probe {
    Pool* pool;
    bool freeAndInactive = false;
    void OnReturned(engine::SceneObject* o) {
      // Evaluated during the raise, so it captures the state that listeners see. A raise made
      // before deactivation or before the move between lists would leave the flag false.
      freeAndInactive = !o->ActiveSelf() && pool->freeObjects.back() == o && pool->SpawnedCount() == 0;
    }
  } probe{&PoolOf(GameplayObjectType::Missile_2)};
  GameEventsSystem<GameDataKeys, engine::SceneObject*>::Instance().Subscribe(
      GameDataKeys::ObjectReturnedToPool,
      engine::Delegate<engine::SceneObject*>::From<&Probe::OnReturned>(&probe));
  gameMode->FreeSpawnable(obj);
  // The hooks still see the collider on, while the next check finds it off. Disabling it therefore
  // has to come after the OnFree calls.
  EXPECT_EQ(log, (std::vector<std::string>{"A.OnFree collider=on", "B.OnFree collider=on"}));
  EXPECT_FALSE(obj->GetComponent<engine::Collider>()->Enabled());
  EXPECT_EQ(obj->GetComponent<Character>()->CollisionDispatcher.Count(), 0u);
  EXPECT_TRUE(probe.freeAndInactive);
  EXPECT_EQ(bus.Count("ObjectReturnedToPool"), 1u);
}

TEST_F(PoolTest, FreeingWhatIsNotOutChangesNothing) {
  auto* missile = gameMode->ObtainSpawnable(GameplayObjectType::Missile_1);
  gameMode->FreeSpawnable(missile);
  bus.lines.clear();
  // Taken after the first return, so a second return of the same missile would show as one too
  // many. The plane did not come from a pool and must stay active, and null must be accepted.
  const size_t freeCount = PoolOf(GameplayObjectType::Missile_1).freeObjects.size();
  gameMode->FreeSpawnable(missile);
  gameMode->FreeSpawnable(plane);
  gameMode->FreeSpawnable(nullptr);
  EXPECT_EQ(bus.Count("ObjectReturnedToPool"), 0u);
  EXPECT_EQ(PoolOf(GameplayObjectType::Missile_1).freeObjects.size(), freeCount);
  EXPECT_TRUE(plane->ActiveSelf());
}

TEST_F(PoolTest, DelayedFreeWaitsAtLeastOneFrame) {
  auto* missile = Spawn(GameplayObjectType::Missile_1);
  // Even a delay of 0 does not return the object inside the call. Code that frees an object this
  // way can still use it until the next frame.
  gameMode->Free(missile, 0);
  EXPECT_TRUE(IsOut(missile, GameplayObjectType::Missile_1));
  Frame();
  EXPECT_FALSE(IsOut(missile, GameplayObjectType::Missile_1));
}

TEST_F(PoolTest, StaleDelayedReturnLeavesTheLiveObjectInPlay) {
  auto* missile = Spawn(GameplayObjectType::Missile_1);
  gameMode->Free(missile, 1.0f);
  gameMode->FreeSpawnable(missile);  // back early by another path
  engine::SceneObject* again = nullptr;
  // The missile went to the back of the free list, behind the other clone. The loop therefore
  // takes that one first, placed at x = 50, and then the missile at x = 100.
  for (float x = 50; again != missile; x += 50) {
    again = gameMode->ObtainSpawnable(GameplayObjectType::Missile_1);
    again->GetTransform().SetPosition(engine::Vec3(x, 0, 0));  // apart, so nothing collides
  }
  bus.lines.clear();
  // 1.5 s is past the 1 s delay asked for in the missile's earlier use. That old request must not
  // take back the object now that it has been handed out again.
  Advance(1.5f);
  EXPECT_TRUE(IsOut(missile, GameplayObjectType::Missile_1));
  EXPECT_TRUE(missile->ActiveSelf());
  EXPECT_EQ(bus.Count("ObjectReturnedToPool"), 0u);
}

TEST_F(PoolTest, DeclineTakesEverythingBackAndCancelsPendingReturns) {
  Play();
  auto* a = Spawn(GameplayObjectType::Missile_1);
  auto* cloud = Spawn(GameplayObjectType::Cloud_1);
  gameMode->Free(a, 1.0f);
  gameMode->DeclinedContinue();
  EXPECT_EQ(PoolOf(GameplayObjectType::Missile_1).SpawnedCount(), 0);
  EXPECT_EQ(PoolOf(GameplayObjectType::Cloud_1).SpawnedCount(), 0);
  EXPECT_FALSE(cloud->ActiveSelf());
  // Draws until the same object comes out again, which must happen because the decline put it back
  // in the free list. Waiting 1.5 s then passes the old 1 s delay and shows that the request was
  // dropped.
  auto* b = gameMode->ObtainSpawnable(GameplayObjectType::Missile_1);
  while (b != a) b = gameMode->ObtainSpawnable(GameplayObjectType::Missile_1);
  Advance(1.5f);
  EXPECT_TRUE(IsOut(a, GameplayObjectType::Missile_1));
}

}  // namespace
}  // namespace contrail::test
