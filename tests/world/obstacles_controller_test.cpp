// SPDX-License-Identifier: MIT
#include "world/obstacles_controller.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/event_channel.h"
#include "core/game_events_system.h"
#include "core/spawnable_object.h"
#include "engine/camera.h"
#include "engine/collider.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/runtime.h"
#include "engine/scene.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "support/fresh_runtime.h"
#include "test_pools.h"

namespace contrail {
namespace {

using engine::SceneObject;
using engine::Vec2;
using engine::Vec3;
using T = GameplayObjectType;

// The distance limit of 1000 is far beyond the ring: with radius 2 an offset reaches 7 cells, or
// 70 units per axis and about 99 on the diagonal. Nothing is taken back for distance unless a test
// lowers the limit.
SpawnData Record(T type, int maxCount, float interval, int radius = 1, float tile = 10.0f) {
  SpawnData d;
  d.type = type;
  d.maxCount = maxCount;
  d.timeBetweenSpawns = interval;
  d.tileSize = Vec2(tile, tile);
  d.maxDistanceFromPlayer = 1000.0f;
  d.minYforNextObject = 0.0f;
  d.maxYforNextObject = 2.0f;
  d.minScale = 1.0f;
  d.maxScale = 2.0f;
  d.radius = radius;
  return d;
}

class ObstaclesControllerTest : public ::testing::Test {
 protected:
  ObstaclesControllerTest() {
    // The plane sits in the middle of cell (0, 0), so placed objects sit in the
    // middle of theirs.
    plane.GetTransform().SetPosition(Vec3(5, 0, 5));
    // Only these three kinds have a pool by default; a test that needs another must add it before
    // the first tick.
    for (T type : {T::Cloud_1, T::Coin, T::Defence}) pools.AddKind(type);
  }

  // Call it before the first tick, because the start hook places from the records set here. The
  // plane is both origin and centre, and the test pools take the place of a game mode's. The
  // camera is left for the test to set.
  ObstaclesController& Build(std::vector<SpawnData> records) {
    auto& c = controllerObject.AddComponent<ObstaclesController>();
    c.spawnablesData = std::move(records);
    c.originTransform = &plane.GetTransform();
    c.centerTransform = &plane.GetTransform();
    c.SetSpawnableSource(&pools);
    return c;
  }

  /// A camera over the plane looking straight down with a very wide view: it
  /// sees the whole ring.
  engine::Camera& AllSeeingCamera() {
    SceneObject& o = scene.CreateObject("camera");
    o.GetTransform().SetPosition(Vec3(5, 50, 5));
    o.GetTransform().SetRotation(engine::Euler(90, 0, 0));
    auto& cam = o.AddComponent<engine::Camera>();
    // Half of 170 degrees is 85, and tan 85 is about 11.4, so from a height of 50 the view reaches
    // some 570 units to each side. The ring of radius 1 ends at 30.
    cam.fieldOfView = 170.0f;
    cam.aspect = 1.0f;
    cam.farClipPlane = 10000.0f;
    return cam;
  }

  /// A camera at the plane looking along +z, as in play.
  engine::Camera& ForwardCamera() {
    SceneObject& o = scene.CreateObject("camera");
    o.GetTransform().SetPosition(Vec3(5, 0, 5));
    auto& cam = o.AddComponent<engine::Camera>();
    // The view spreads 30 degrees to each side of +z, so the cells behind the plane are out of
    // sight and a valid place can be found.
    cam.fieldOfView = 60.0f;
    cam.aspect = 1.0f;
    return cam;
  }

  // Ten frames at the default step make one second, which is how the tests below count intervals.
  void Frames(int n, float dt = 0.1f) {
    for (int k = 0; k < n; ++k) scene.Tick(dt);
  }

  // The component is used without a null check, so an object from a pool added with marked=false
  // must not be passed in.
  static T KindOf(const SceneObject* obj) { return obj->GetComponent<SpawnableObject>()->type; }

  /// Every kind's count equals the objects listed of that kind, and every
  /// listed object is out of its pool.
  void ExpectCountsMatchList(const ObstaclesController& c) {
    // Fits fields that hold these three kinds; an object without SpawnableObject in the list would
    // break KindOf.
    for (T type : {T::Cloud_1, T::Coin, T::Defence}) {
      int listed = 0;
      for (SceneObject* obj : c.SpawnedObstacles())
        if (KindOf(obj) == type) ++listed;
      EXPECT_EQ(c.CountOf(type), listed) << ToString(type);
    }
    for (SceneObject* obj : c.SpawnedObstacles()) EXPECT_TRUE(obj->ActiveSelf());
  }

  // Goes through the game's own event bus. The tests look at the result straight after this call,
  // with no tick between, so the field has to react within the raise.
  void Dismiss(SceneObject* obj) {
    GameEventsSystem<GameModeEvent, SceneObject*>::Instance().Raise(GameModeEvent::InteractionCompleted, obj);
  }

  // Declaration order is construction order, and destruction runs the other way: the pools and
  // references need the scene, and the runtime behind it must be destroyed last.
  test::FreshRuntime rt{7};
  engine::Scene& scene = rt.GetScene();
  testing::TestPools pools{scene};
  SceneObject& plane = scene.CreateObject("plane");
  SceneObject& controllerObject = scene.CreateObject("controllers");
};

/// Seen on the first frame: whatever the field holds was placed in start hooks.
class FirstFrameProbe : public engine::Behaviour {
 public:
  ObstaclesController* field = nullptr;
  // -1 means no frame has been seen yet, which keeps a real count of 0 distinguishable.
  int coinsOnFirstFrame = -1;
  int cloudsOnFirstFrame = -1;

 protected:
  void OnFrame() override {
    // Keeps the first frame's counts; later frames would overwrite them with whatever was placed
    // since.
    if (coinsOnFirstFrame >= 0) return;
    coinsOnFirstFrame = field->CountOf(T::Coin);
    cloudsOnFirstFrame = field->CountOf(T::Cloud_1);
  }

  ENGINE_COMPONENT(FirstFrameProbe)
};

struct RingCase {
  // Offsets are counted in cells. The minimum length is kept squared so that the test compares
  // whole numbers and needs no root.
  int radius;
  int maxOffset;
  int minLengthSquared;
};

class ObstaclesRingTest : public ObstaclesControllerTest, public ::testing::WithParamInterface<RingCase> {};

TEST_P(ObstaclesRingTest, CandidatesStayInTheRingAndOffTheCentreRowAndColumn) {
  const RingCase& ring = GetParam();
  // No records and no tick: the test only asks for candidates, so the field stays empty and no
  // cell is occupied.
  ObstaclesController& c = Build({});
  const SpawnData data = Record(T::Coin, 1, 1, ring.radius, 4.0f);
  // A centre away from the world origin, with a negative cell, shows that the result is an offset
  // from the centre and not a world position.
  plane.GetTransform().SetPosition(Vec3(-6, 0, 9));  // cell (-2, 2) of a 4-unit grid
  std::set<int> seen;
  for (int k = 0; k < 2000; ++k) {
    const Vec3 offset = c.GetNextPosition(data);
    // Rounds to the nearest cell, so that a small float error such as 2.9999 does not turn into 2.
    const int dx = static_cast<int>(std::lround(offset.x / 4.0f));
    const int dz = static_cast<int>(std::lround(offset.z / 4.0f));
    ASSERT_EQ(offset.y, 0.0f);
    ASSERT_GE(std::abs(dx), 1);
    ASSERT_GE(std::abs(dz), 1);
    ASSERT_LE(std::abs(dx), ring.maxOffset);
    ASSERT_LE(std::abs(dz), ring.maxOffset);
    ASSERT_GE(dx * dx + dz * dz, ring.minLengthSquared) << dx << "," << dz;
    // Both axes go into one set, so the check after the loop asks that each far edge turned up on
    // at least one of them.
    seen.insert(dx);
    seen.insert(dz);
  }
  // Both signs and the far edge of the ring come up.
  EXPECT_TRUE(seen.count(ring.maxOffset) && seen.count(-ring.maxOffset));
}

// For radius 1 each axis runs from 1 to 3 and the squared length must reach 9. Of the nine pairs
// in a quadrant, (1,1), (1,2), (2,1) and (2,2) fall short with 2, 5, 5 and 8. Five remain, which
// makes 20 cells over four quadrants.
INSTANTIATE_TEST_SUITE_P(Radii, ObstaclesRingTest, ::testing::Values(RingCase{1, 3, 9}, RingCase{2, 7, 36}));

TEST_F(ObstaclesControllerTest, PlacedObjectsNeverLandOnTheCentreRowOrColumn) {
  ObstaclesController& c = Build({Record(T::Coin, 25, 0.1f, 2)});
  // Twenty-five objects at one per 0.1 s need about 25 frames; the rest is slack for rounding in
  // the timer.
  Frames(40);
  ASSERT_EQ(c.CountOf(T::Coin), 25);
  std::set<std::pair<int, int>> cells;
  for (SceneObject* obj : c.SpawnedObstacles()) {
    const Vec3 p = obj->GetTransform().Position();
    // Rows count along x: an object 3 tiles out sits at x = 5 + 30 = 35, which is row 3, and 35 -
    // 30 gives back the 5 checked below.
    const int row = ObstaclesController::GetRow(p, 10.0f);
    const int column = ObstaclesController::GetColumn(p, 10.0f);
    EXPECT_NE(row, 0);
    EXPECT_NE(column, 0);
    cells.emplace(row, column);
    // Same place within its cell as the plane, lifted by the drawn height.
    EXPECT_NEAR(p.x - 10.0f * row, 5.0f, 1e-3f);
    EXPECT_GE(p.y, 0.0f);
    EXPECT_LE(p.y, 2.0f);
    const float s = obj->GetTransform().LocalScale().x;
    EXPECT_GE(s, 1.0f);
    EXPECT_LE(s, 2.0f);
  }
  // Free cells are preferred while the ring has room.
  EXPECT_EQ(cells.size(), 25u);
  ExpectCountsMatchList(c);
}

TEST_F(ObstaclesControllerTest, AFullRingFallsBackToTheHundredthCandidate) {
  // Radius 1 has 20 cells in its ring: fill them all.
  ObstaclesController& c = Build({Record(T::Coin, 20, 0.1f, 1)});
  Frames(30);
  ASSERT_EQ(c.CountOf(T::Coin), 20);
  std::set<std::pair<int, int>> cells;
  for (SceneObject* obj : c.SpawnedObstacles()) {
    const Vec3 p = obj->GetTransform().Position();
    cells.emplace(ObstaclesController::GetRow(p, 10.0f), ObstaclesController::GetColumn(p, 10.0f));
  }
  // Precondition for the rest: with a free cell left, the search could stop early and the replay
  // below would no longer match.
  ASSERT_EQ(cells.size(), 20u) << "the ring is not full; the fallback is not reached";

  // The candidates as the draws make them: sign then magnitude, x then z.
  engine::Random replay = rt.GetRandom();
  // The replay is a copy of the generator, so drawing from it leaves the runtime's own sequence
  // untouched. It has to be taken before GetNextPosition draws.
  int dx = 0, dz = 0;
  // Each pass overwrites dx and dz, which leaves the 100th candidate. Range(1, 4) excludes its
  // upper end, so the magnitudes are 1 to 3, the ring's reach for radius 1.
  for (int k = 0; k < 100; ++k) {
    dx = (replay.Value() > 0.5f ? 1 : -1) * replay.Range(1, 4);
    dz = (replay.Value() > 0.5f ? 1 : -1) * replay.Range(1, 4);
  }
  const Vec3 offset = c.GetNextPosition(Record(T::Coin, 20, 0.1f, 1));
  EXPECT_EQ(offset, Vec3(10.0f * dx, 0, 10.0f * dz));
  // Exactly 100 candidates were drawn, no more.
  EXPECT_EQ(rt.GetRandom().NextU32(), replay.NextU32());
}

TEST_F(ObstaclesControllerTest, ACameraThatSeesEverythingGetsTwentyOnePlacements) {
  ObstaclesController& c = Build({});
  c.camera = &AllSeeingCamera();
  // A step of zero runs the start hooks without letting time pass, and with no records nothing is
  // placed.
  scene.Tick(0.0f);
  // Taken straight from the pool, so the field does not list it and the test controls each
  // placement itself.
  SceneObject* obj = pools.ObtainSpawnable(T::Coin);
  std::array<engine::Plane, 6> planes;
  c.camera->CalculateFrustumPlanes(planes);
  const auto* collider = obj->GetComponent<engine::Collider>();

  // The last argument is the number of the try to start from and the result is how many placements
  // were made. Tries run from 0 to 20, so starting at 0 gives 21, at 15 gives 6 and at 20 gives 1.
  EXPECT_EQ(c.TrySetValidPosition(*obj, Record(T::Coin, 1, 1), planes, collider, 0), 21);
  // It stays where the last try put it, in the ring and in view.
  const Vec3 p = obj->GetTransform().Position();
  EXPECT_TRUE(engine::Camera::TestPlanesAABB(planes, collider->WorldBounds()));
  EXPECT_NE(ObstaclesController::GetRow(p, 10.0f), 0);
  EXPECT_NE(ObstaclesController::GetColumn(p, 10.0f), 0);
  // A later try number has fewer tries left.
  EXPECT_EQ(c.TrySetValidPosition(*obj, Record(T::Coin, 1, 1), planes, collider, 15), 6);
  EXPECT_EQ(c.TrySetValidPosition(*obj, Record(T::Coin, 1, 1), planes, collider, 20), 1);
}

TEST_F(ObstaclesControllerTest, ObjectsArePlacedOutOfTheCamerasView) {
  ObstaclesController& c = Build({Record(T::Cloud_1, 30, 0.1f, 2)});
  c.camera = &ForwardCamera();
  Frames(40);
  ASSERT_EQ(c.CountOf(T::Cloud_1), 30);
  std::array<engine::Plane, 6> planes;
  // Neither plane nor camera moves during the test, so these planes are the ones the objects were
  // placed against.
  c.camera->CalculateFrustumPlanes(planes);
  for (SceneObject* obj : c.SpawnedObstacles()) {
    EXPECT_FALSE(engine::Camera::TestPlanesAABB(planes, obj->GetComponent<engine::Collider>()->WorldBounds()))
        << obj->GetTransform().Position().x << "," << obj->GetTransform().Position().z;
  }
}

TEST_F(ObstaclesControllerTest, TheFirstObjectOfEveryKindIsPlacedBeforeTheFirstFrame) {
  // With an interval of 10 s no second object can be due, so a count of 1 must come from the start
  // hook.
  ObstaclesController& c = Build({Record(T::Coin, 5, 10.0f), Record(T::Cloud_1, 5, 10.0f)});
  auto& probe = scene.CreateObject("probe").AddComponent<FirstFrameProbe>();
  probe.field = &c;
  scene.Tick(1.0f / 60);
  EXPECT_EQ(probe.coinsOnFirstFrame, 1);
  EXPECT_EQ(probe.cloudsOnFirstFrame, 1);
}

TEST_F(ObstaclesControllerTest, EachKindFillsUpAtOneObjectPerInterval) {
  ObstaclesController& c = Build({Record(T::Coin, 3, 1.0f), Record(T::Cloud_1, 0, 1.0f)});
  // Steps of 0.25 s are exact in binary, so four of them add up to exactly one second and the
  // interval ends on a known frame.
  scene.Tick(0.25f);  // placed in the start hook
  EXPECT_EQ(c.CountOf(T::Coin), 1);
  Frames(3, 0.25f);  // 0.75 s later: the interval has not passed
  EXPECT_EQ(c.CountOf(T::Coin), 1);
  scene.Tick(0.25f);
  EXPECT_EQ(c.CountOf(T::Coin), 2);
  // 2.5 s would be time for two more coins, but the maximum of 3 allows one.
  Frames(10, 0.25f);
  EXPECT_EQ(c.CountOf(T::Coin), 3);
  // A maximum of 0 never places, but its routine goes on checking.
  EXPECT_EQ(c.CountOf(T::Cloud_1), 0);
  // One routine per record: the full coin kind and the cloud kind with a maximum of 0 both keep
  // running.
  EXPECT_EQ(scene.ActiveRoutineCount(), 2u);
  ExpectCountsMatchList(c);
}

TEST_F(ObstaclesControllerTest, PlacingWaitsWhileSpawningIsOff) {
  ObstaclesController& c = Build({Record(T::Coin, 3, 1.0f)});
  // Set before the first tick, so the placement in the start hook is held back too.
  c.isSpawnEnabled = false;
  Frames(30);
  EXPECT_EQ(c.CountOf(T::Coin), 0);
  c.isSpawnEnabled = true;
  Frames(10);
  // The three seconds spent waiting are not made up for: one coin appears, not three.
  EXPECT_EQ(c.CountOf(T::Coin), 1);
}

TEST_F(ObstaclesControllerTest, AKindListedTwiceKeepsItsFirstRecord) {
  // The maxima differ so that the count tells the outcomes apart: 2 if the first record is kept, 6
  // if the second replaced it, 8 if both ran.
  ObstaclesController& c = Build({Record(T::Coin, 2, 0.1f), Record(T::Coin, 6, 0.1f)});
  Frames(20);
  EXPECT_EQ(c.CountOf(T::Coin), 2);
  EXPECT_EQ(c.GetSpawnDataForType(T::Coin).maxCount, 2);
  EXPECT_EQ(scene.ActiveRoutineCount(), 1u);
  // A kind with no record yields one whose maximum is 0, so a caller need not check first whether
  // the kind is listed.
  EXPECT_EQ(c.GetSpawnDataForType(T::Defence).maxCount, 0);
}

struct TakeBackCase {
  float distance;
  bool takenBack;
};

class ObstaclesTakeBackTest : public ObstaclesControllerTest,
                              public ::testing::WithParamInterface<TakeBackCase> {};

TEST_P(ObstaclesTakeBackTest, ObjectsAtTheLimitAreTakenBack) {
  // The long interval keeps a coin that was taken back from being replaced before it is counted.
  SpawnData coin = Record(T::Coin, 1, 1000.0f);
  coin.maxDistanceFromPlayer = 100.0f;
  ObstaclesController& c = Build({coin});
  // A coin of radius 1 lands at most 3 cells out on each axis, about 42 units away, so this first
  // tick leaves it inside the limit of 100.
  scene.Tick(0.1f);
  ASSERT_EQ(c.SpawnedObstacles().size(), 1u);
  SceneObject* obj = c.SpawnedObstacles().front();

  // Moved along one axis, so its distance from the plane is the parameter itself. The cases show
  // that the limit is inclusive: 99.99 stays and 100 goes.
  obj->GetTransform().SetPosition(plane.GetTransform().Position() + Vec3(0, 0, GetParam().distance));
  scene.Tick(0.1f);
  EXPECT_EQ(obj->ActiveSelf(), !GetParam().takenBack);
  EXPECT_EQ(c.CountOf(T::Coin), GetParam().takenBack ? 0 : 1);
  ExpectCountsMatchList(c);
}

INSTANTIATE_TEST_SUITE_P(Distances, ObstaclesTakeBackTest,
                         ::testing::Values(TakeBackCase{99.99f, false}, TakeBackCase{100.0f, true},
                                           TakeBackCase{250.0f, true}));

TEST_F(ObstaclesControllerTest, ADismissedCoinIsReplacedOnTheNextCycle) {
  ObstaclesController& c = Build({Record(T::Coin, 2, 1.0f), Record(T::Cloud_1, 2, 1.0f)});
  // One of each kind is placed at the start and a second after 1 s, so 1.5 s fills both.
  Frames(15);
  ASSERT_EQ(c.CountOf(T::Coin), 2);
  SceneObject* coin = nullptr;
  for (SceneObject* obj : c.SpawnedObstacles())
    if (KindOf(obj) == T::Coin) coin = obj;

  Dismiss(coin);
  EXPECT_FALSE(coin->ActiveSelf());
  EXPECT_EQ(c.CountOf(T::Coin), 1);
  EXPECT_EQ(c.CountOf(T::Cloud_1), 2);
  ExpectCountsMatchList(c);

  // Touched again after it was taken back (a late second contact): the count
  // must not drop below what the field holds.
  Dismiss(coin);
  EXPECT_EQ(c.CountOf(T::Coin), 1);
  ExpectCountsMatchList(c);

  Frames(10);
  EXPECT_EQ(c.CountOf(T::Coin), 2);
  ExpectCountsMatchList(c);
}

TEST_F(ObstaclesControllerTest, ResetEmptiesTheFieldAndPlacingResumes) {
  ObstaclesController& c = Build({Record(T::Coin, 3, 1.0f), Record(T::Defence, 2, 1.0f)});
  Frames(40);
  ASSERT_EQ(c.SpawnedObstacles().size(), 5u);
  // A copy, because the reset empties the field's own list and the objects are still needed for
  // the checks.
  const std::vector<SceneObject*> placed = c.SpawnedObstacles();

  c.ResetToDefaults();
  EXPECT_TRUE(c.SpawnedObstacles().empty());
  EXPECT_EQ(c.CountOf(T::Coin), 0);
  EXPECT_EQ(c.CountOf(T::Defence), 0);
  for (SceneObject* obj : placed) EXPECT_FALSE(obj->ActiveSelf());
  EXPECT_EQ(pools.PoolOf(T::Coin).SpawnedCount(), 0);

  // A touch reported for an object the reset already took back changes no count.
  Dismiss(placed.front());
  EXPECT_EQ(c.CountOf(KindOf(placed.front())), 0);

  // One second after the reset there is one of each kind: the field refills at its usual pace and
  // not in one go.
  Frames(10);
  EXPECT_EQ(c.CountOf(T::Coin), 1);
  EXPECT_EQ(c.CountOf(T::Defence), 1);
  ExpectCountsMatchList(c);
}

TEST_F(ObstaclesControllerTest, AnObjectHandedBackBehindTheFieldsBackIsNotListedTwice) {
  ObstaclesController& c = Build({Record(T::Coin, 2, 1.0f)});
  scene.Tick(0.1f);
  ASSERT_EQ(c.CountOf(T::Coin), 1);
  // Returned by someone else (a delayed return that fires late), then handed
  // out again by the field's next cycle.
  pools.FreeSpawnable(c.SpawnedObstacles().front());
  Frames(15);
  EXPECT_EQ(c.CountOf(T::Coin), 2);
  // A set drops repeats, so equal sizes mean that no object is listed twice.
  EXPECT_EQ(std::set<SceneObject*>(c.SpawnedObstacles().begin(), c.SpawnedObstacles().end()).size(),
            c.SpawnedObstacles().size());
}

TEST_F(ObstaclesControllerTest, AListedObjectWithoutItsKindIsReportedEveryFrameAndKept) {
  pools.AddKind(T::Cloud_2, /*marked=*/false);
  SpawnData cloud = Record(T::Cloud_2, 1, 1000.0f);
  // The nearest ring cell is 3 cells, or 30 units, away, so the cloud is past this limit from the
  // moment it is placed. It still stays, because without its kind the field cannot tell which
  // limit applies.
  cloud.maxDistanceFromPlayer = 10.0f;
  ObstaclesController& c = Build({cloud});
  int reports = 0;
  rt.GetLog().listeners.Add(engine::Delegate<engine::LogLevel, const std::string&>::FromCallable(
      [&reports](engine::LogLevel level, const std::string& text) {
        if (level == engine::LogLevel::Info && text == "Obstacle doesn't have SpawnableObject component!")
          ++reports;
      }));
  Frames(3);
  ASSERT_EQ(c.SpawnedObstacles().size(), 1u);
  // Three ticks give three reports, so the first tick both places the cloud and checks it.
  EXPECT_EQ(reports, 3);
  EXPECT_TRUE(c.SpawnedObstacles().front()->ActiveSelf());
}

}  // namespace
}  // namespace contrail
