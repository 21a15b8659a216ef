// SPDX-License-Identifier: MIT
#include "missiles/enemy_detector.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/collider.h"
#include "engine/transform.h"
#include "flight/follow_transform.h"
#include "flight/look_at_target.h"
#include "missile_fixture.h"

namespace contrail::test {

namespace {

using engine::Vec3;

class DetectorTest : public MissileTest {
 protected:
  // Sets every field before the closing Frame(), in which the detector starts and clones its
  // pointers. With hidden set, that start also deactivates the detector object.
  void Build(bool hidden = false) {
    plane = &Make("Plane");
    pointerTemplate = &MakeTemplate("Pointer");
    pointerTemplate->GetTransform().SetPosition(Vec3(0, 2, 3));
    pointerTemplate->AddComponent<LookAtTarget>();
    pointerTemplate->AddComponent<FollowTransform>().isAttached = true;

    detectorObject = &Make("Detector");
    detectorObject->SetTag("Detector");
    // The radius of 30 decides the distances used in these tests: a missile 20 away is inside the
    // volume and one 100 away is outside.
    AddSphere(*detectorObject, 30.0f, true);
    detector = &detectorObject->AddComponent<EnemyDetector>();
    // The detector is not parented to the plane here, so moving the plane leaves the detection
    // volume at the origin.
    detector->rootObject = &plane->GetTransform();
    detector->enemyPointerPrefab = pointerTemplate;
    detector->minDrawableDistanceForPointer = 5.0f;
    detector->isHiddenBeforeGameStart = hidden;
    detector->detectableTag = "Enemy";
    Frame();
  }

  // Creates the missile without running a frame, so the detector does not know it until the caller
  // runs one. The counter gives each a distinct name, and extra colliders share one centre so that
  // they enter the volume together.
  engine::SceneObject& Missile(const Vec3& at, int colliders = 1) {
    auto& m = Make("Missile" + std::to_string(++made));
    m.SetTag("Enemy");
    m.GetTransform().SetPosition(at);
    for (int i = 0; i < colliders; ++i) AddSphere(m, 0.5f, false);
    return m;
  }

  size_t Tracked() const { return detector->TrackedEnemies().size(); }
  // Usable after Build(), because the pool is made when the detector starts and is dereferenced
  // here without a check.
  const Pool& Pointers() const { return *detector->PointersPool(); }

  engine::SceneObject* plane = nullptr;
  engine::SceneObject* pointerTemplate = nullptr;
  engine::SceneObject* detectorObject = nullptr;
  EnemyDetector* detector = nullptr;
  int made = 0;
};

TEST_F(DetectorTest, StartBuildsFivePointersAndHidesWhenAskedUntilAGameStarts) {
  Build(true);
  EXPECT_EQ(Pointers().freeObjects.size(), 5u);
  for (auto* p : Pointers().freeObjects) EXPECT_FALSE(p->ActiveSelf());
  EXPECT_FALSE(detectorObject->ActiveSelf());

  // Well inside the volume, so a count of 0 can come only from the detector being inactive.
  Missile(Vec3(0, 0, 20));
  Frame();
  EXPECT_EQ(Tracked(), 0u);  // hidden: nothing is picked up

  // The object is active as soon as the raise returns, but picking up the missile already waiting
  // inside takes another frame.
  GameEventsSystem<GameModeEvent, bool>::Instance().Raise(GameModeEvent::GameStarted, true);
  EXPECT_TRUE(detectorObject->ActiveSelf());
  Frame();
  EXPECT_EQ(Tracked(), 1u);
  GameEventsSystem<GameModeEvent, bool>::Instance().Raise(GameModeEvent::GameEnded, true);
  EXPECT_FALSE(detectorObject->ActiveSelf());
}

TEST_F(DetectorTest, OnePointerPerMissileFacingItAndFollowingThePlane) {
  Build();
  // Two colliders on one missile can report two entries into the volume. They must still lead to
  // one tracked enemy and one pointer.
  auto& missile = Missile(Vec3(0, 0, 20), 2);
  auto& untagged = Make("Cloud");
  // About 7 units from the origin and so inside the volume, which leaves the missing tag as the
  // reason it is ignored.
  untagged.GetTransform().SetPosition(Vec3(5, 0, 5));
  AddSphere(untagged, 1.0f, false);
  Frame();
  // A second frame with nothing changed checks that a missile staying inside is not given another
  // pointer.
  Frame();
  ASSERT_EQ(Tracked(), 1u);
  engine::SceneObject* pointer = detector->PointerOf(&missile);
  ASSERT_NE(pointer, nullptr);
  EXPECT_TRUE(pointer->ActiveSelf());
  EXPECT_EQ(pointer->GetComponent<LookAtTarget>()->Target(), &missile.GetTransform());
  EXPECT_EQ(pointer->GetComponent<FollowTransform>()->targetTransform, &plane->GetTransform());
  EXPECT_EQ(Pointers().SpawnedCount(), 1);
}

struct DistanceCase {
  float distance;
  bool shown;
};

class PointerDistanceTest : public DetectorTest, public ::testing::WithParamInterface<DistanceCase> {};

TEST_P(PointerDistanceTest, ShowsOnlyBeyondTheMinimumDistance) {
  Build();
  // Moves the plane off the detector's centre to show that distance is measured from the plane. At
  // distance 4 the missile is at (1, 0, 5), which is about 5.1 from the origin: measured from
  // there the pointer would wrongly show.
  plane->GetTransform().SetPosition(Vec3(1, 0, 1));
  auto& missile = Missile(Vec3(1, 0, 1 + GetParam().distance));
  Frame();
  Frame();
  engine::SceneObject* pointer = detector->PointerOf(&missile);
  // A missile that is too close still owns a pointer, which is merely inactive. Being hidden must
  // not be confused with being released.
  ASSERT_NE(pointer, nullptr);
  EXPECT_EQ(pointer->ActiveSelf(), GetParam().shown) << GetParam().distance;
}

// The limit itself counts as too close: 5.0 stays hidden and 5.01 shows, so the comparison has to
// be strict.
INSTANTIATE_TEST_SUITE_P(Distances, PointerDistanceTest,
                         ::testing::Values(DistanceCase{4.0f, false}, DistanceCase{5.0f, false},
                                           DistanceCase{5.01f, true}, DistanceCase{20.0f, true}));

// The four ways a missile stops needing its pointer. Leaving is found by the physics step, while
// the other three arrive as events.
enum class Release { LeavesVolume, Dies, CompletesInteraction, ReturnsToPool };

class PointerReleaseTest : public DetectorTest, public ::testing::WithParamInterface<Release> {};

TEST_P(PointerReleaseTest, EachPathGivesThePointerBack) {
  Build();
  auto& missile = Missile(Vec3(0, 0, 20));
  // A second missile on the opposite side keeps its pointer throughout, which shows that a release
  // affects just the object it names.
  auto& other = Missile(Vec3(0, 0, -20));
  Frame();
  ASSERT_EQ(Tracked(), 2u);
  // Kept now, because the detector no longer links the missile to its pointer once it is released.
  engine::SceneObject* pointer = detector->PointerOf(&missile);
  switch (GetParam()) {
    case Release::LeavesVolume:
      // The move is noticed in the next frame, so this path needs one. The event paths run none,
      // which means their release must be finished when the raise returns.
      missile.GetTransform().SetPosition(Vec3(0, 0, 100));
      Frame();
      break;
    case Release::Dies:
      RaiseDied(&missile);
      break;
    case Release::CompletesInteraction:
      GameEventsSystem<GameModeEvent, engine::SceneObject*>::Instance().Raise(
          GameModeEvent::InteractionCompleted, &missile);
      break;
    case Release::ReturnsToPool:
      GameEventsSystem<GameDataKeys, engine::SceneObject*>::Instance().Raise(
          GameDataKeys::ObjectReturnedToPool, &missile);
      break;
  }
  EXPECT_EQ(detector->PointerOf(&missile), nullptr);
  EXPECT_NE(detector->PointerOf(&other), nullptr);
  EXPECT_EQ(Tracked(), 1u);
  EXPECT_FALSE(pointer->ActiveSelf());
  // The one still out belongs to the other missile.
  EXPECT_EQ(Pointers().SpawnedCount(), 1);
  const auto& free = Pointers().freeObjects;
  // Exactly one entry: a pointer put back twice could later be handed to two missiles at once.
  EXPECT_EQ(std::count(free.begin(), free.end(), pointer), 1);

  // The other paths then find nothing to do.
  RaiseDied(&missile);
  // The same missile can be reported by several events, so a release must do nothing once its
  // pointer is gone. Otherwise the spawned count would fall below the 1 held by the other missile.
  GameEventsSystem<GameDataKeys, engine::SceneObject*>::Instance().Raise(GameDataKeys::ObjectReturnedToPool,
                                                                         &missile);
  EXPECT_EQ(Tracked(), 1u);
  EXPECT_EQ(Pointers().SpawnedCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(Paths, PointerReleaseTest,
                         ::testing::Values(Release::LeavesVolume, Release::Dies,
                                           Release::CompletesInteraction, Release::ReturnsToPool));

TEST_F(DetectorTest, ReleaseOfAnObjectWithoutAPointerChangesNothing) {
  Build();
  Missile(Vec3(0, 0, 20));
  Frame();
  // The plane was never tracked, so its death must leave the missile's pointer alone.
  RaiseDied(plane);
  EXPECT_EQ(Tracked(), 1u);
  EXPECT_EQ(Pointers().SpawnedCount(), 1);
}

TEST_F(DetectorTest, MoreMissilesThanFreePointersClonesMoreAndReusesFreedOnesFirst) {
  Build();
  std::vector<engine::SceneObject*> missiles;
  // Spreads x from -9 to 9 in steps of 3 at z = 15. The outermost are about 17.5 from the centre,
  // so all seven are inside, and their 0.5 spheres do not touch. Five pointers exist at first, so
  // two more must be cloned.
  for (int i = 0; i < 7; ++i) missiles.push_back(&Missile(Vec3(static_cast<float>(i) * 3 - 9, 0, 15)));
  Frame();
  ASSERT_EQ(Tracked(), 7u);
  EXPECT_EQ(Pointers().SpawnedCount(), 7);
  EXPECT_TRUE(Pointers().freeObjects.empty());
  std::vector<engine::SceneObject*> pointers;
  for (auto* m : missiles) pointers.push_back(detector->PointerOf(m));
  // Sorting comes first because std::unique detects only neighbouring duplicates.
  std::sort(pointers.begin(), pointers.end());
  EXPECT_EQ(std::unique(pointers.begin(), pointers.end()), pointers.end());  // all distinct

  // Read before the death is raised, while the link still exists. It then becomes the sole free
  // pointer, so the late missile must receive this one and not a new clone.
  engine::SceneObject* freed = detector->PointerOf(missiles[2]);
  RaiseDied(missiles[2]);
  auto& late = Missile(Vec3(0, 0, -15));
  Frame();
  EXPECT_EQ(detector->PointerOf(&late), freed);
  EXPECT_TRUE(freed->ActiveSelf());
  // Seven less the dead one plus the late one is 7 again. The dead missile still sits inside the
  // volume, so picking it up again would make 8.
  EXPECT_EQ(Pointers().SpawnedCount(), 7);
}

TEST_F(DetectorTest, AMissileThatLeavesAndComesBackGetsAPointerAgain) {
  Build();
  auto& missile = Missile(Vec3(0, 0, 20));
  Frame();
  missile.GetTransform().SetPosition(Vec3(0, 0, 100));
  Frame();
  // The frame outside must release the pointer first, so that the return counts as a new entry.
  ASSERT_EQ(Tracked(), 0u);
  missile.GetTransform().SetPosition(Vec3(0, 0, 20));
  Frame();
  EXPECT_NE(detector->PointerOf(&missile), nullptr);
  // One pointer out shows that the first was given back and not left behind when the second was
  // taken.
  EXPECT_EQ(Pointers().SpawnedCount(), 1);
}

}  // namespace
}  // namespace contrail::test
