// SPDX-License-Identifier: MIT
#include "world/tile_controller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/log.h"
#include "engine/runtime.h"
#include "engine/scene.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "support/fresh_runtime.h"

namespace contrail {
namespace {

using engine::SceneObject;
using engine::Vec2;
using engine::Vec3;
using Cells = std::set<std::pair<int, int>>;

// Checks that a TileController keeps a square block of pooled tiles laid around the cell its plane
// stands in. Build wires the controller to a tile template and the plane, Frame ticks the scene so
// that the start hook lays the ground and later ticks move it, and CellsOf turns the result into
// grid cells to compare with Block. With radius r the block runs from r cells below the centre
// cell to r - 1 above it, rows along X and columns along Z. Object identity and pool counts show
// whether tiles were kept, cloned or reused.
class TileControllerTest : public ::testing::Test {
 protected:
  /// A ground of `size` cells around a plane standing at `planeAt`.
  TileController& Build(Vec2 size, Vec3 planeAt, int radius = 2) {
    plane.GetTransform().SetPosition(planeAt);
    auto& t = controllerObject.AddComponent<TileController>();
    // The start hook reads these fields during the first Frame, so a test may still alter them
    // between Build and that call.
    t.tilePrefab = &tile;
    t.tileSize = size;
    t.radius = radius;
    t.centerTransform = &plane.GetTransform();
    return t;
  }

  void Frame() { scene.Tick(1.0f / 60.0f); }

  /// Cells of the laid tiles as the grid numbers their corners.
  static Cells CellsOf(const TileController& t) {
    // A set drops the laying order and merges duplicates, so two tiles on one cell show up as a
    // smaller count.
    Cells cells;
    for (SceneObject* tile : t.Tiles()) {
      const Vec3 p = tile->GetTransform().Position();
      // A corner is the cell index times the tile size, so dividing gives the index back up to a
      // rounding error. Rounding to the nearest absorbs that error, where a floor could land one
      // cell low.
      cells.emplace(static_cast<int>(std::lround(p.x / t.tileSize.x)),
                    static_cast<int>(std::lround(p.z / t.tileSize.y)));
    }
    return cells;
  }

  // Both bounds are included: Block(1, 4, 1, 4) holds 4 × 4 = 16 cells.
  static Cells Block(int rowFrom, int rowTo, int columnFrom, int columnTo) {
    Cells cells;
    for (int i = rowFrom; i <= rowTo; ++i)
      for (int j = columnFrom; j <= columnTo; ++j) cells.emplace(i, j);
    return cells;
  }

  // Must stay the first member: the ones below are initialised in order from it, and it is
  // destroyed after them.
  test::FreshRuntime rt{1};
  engine::Scene& scene = rt.GetScene();
  SceneObject& tile = scene.CreateTemplate("tile");
  SceneObject& plane = scene.CreateObject("plane");
  SceneObject& controllerObject = scene.CreateObject("controllers");
};

TEST_F(TileControllerTest, RadiusTwoLaysFourByFourFromTwoBelowToOneAboveTheCentreCell) {
  // 35 / 10 and 65 / 20 both fall in cell 3, so the block runs from 3 - 2 = 1 to 3 + 1 = 4.
  // Swapping the two sizes would give cell (1, 6) instead.
  TileController& t = Build(Vec2(10, 20), Vec3(35, 0, 65));  // cell (3, 3)
  Frame();

  ASSERT_EQ(t.Tiles().size(), 16u);
  EXPECT_EQ(CellsOf(t), Block(1, 4, 1, 4));
  for (SceneObject* tile : t.Tiles()) {
    EXPECT_TRUE(tile->ActiveInHierarchy());
    const Vec3 p = tile->GetTransform().Position();
    EXPECT_EQ(p.y, 0.0f);
  }
  // Corners of the lowest X and Z of each cell.
  EXPECT_EQ(t.Tiles().front()->GetTransform().Position(), Vec3(10, 0, 20));
  EXPECT_EQ(t.TilesPool()->SpawnedCount(), 16);
}

TEST_F(TileControllerTest, TheGroundIsLaidInTheStartHookBeforeTheFirstFrame) {
  TileController& t = Build(Vec2(10, 10), Vec3(5, 0, 5));
  // Running the pending creation alone must lay nothing; the tiles come with the first tick.
  scene.RunPendingCreation();
  EXPECT_TRUE(t.Tiles().empty());
  Frame();  // start hook, then the frame hook changes nothing
  EXPECT_EQ(t.Tiles().size(), 16u);
  EXPECT_EQ(t.TilesPool()->SpawnedCount(), 16);
}

TEST_F(TileControllerTest, MovingInsideOneCellNeitherObtainsNorFrees) {
  TileController& t = Build(Vec2(10, 10), Vec3(0.5f, 0, 0.5f));
  Frame();
  // A copy of the pointers, so the later comparison demands the same objects in the same order,
  // not merely the same cells.
  const std::vector<SceneObject*> before = t.Tiles();
  const size_t objects = scene.ObjectCount();

  // All four points are in cell (0, 0): height plays no part, and a coordinate of exactly 0
  // belongs to the cell above it.
  for (Vec3 p : {Vec3(9.9f, 0, 0.5f), Vec3(9.9f, 30, 9.9f), Vec3(0, 0, 0), Vec3(4, 0, 7)}) {
    plane.GetTransform().SetPosition(p);
    Frame();
    EXPECT_EQ(t.Tiles(), before);
    EXPECT_TRUE(t.TilesPool()->freeObjects.empty());
    EXPECT_EQ(t.TilesPool()->SpawnedCount(), 16);
    EXPECT_EQ(scene.ObjectCount(), objects);
  }
}

TEST_F(TileControllerTest, CrossingAlongXFreesTheRowLeftBehindAndLaysTheNewOne) {
  TileController& t = Build(Vec2(10, 10), Vec3(5, 0, 5));
  Frame();
  // Tiles are listed row by row from the lowest, four columns to a row, so the first four entries
  // here are row -2.
  const std::vector<SceneObject*> first = t.Tiles();
  const size_t objects = scene.ObjectCount();

  plane.GetTransform().SetPosition(Vec3(15, 0, 5));  // into row 1
  Frame();
  EXPECT_EQ(CellsOf(t), Block(-1, 2, -2, 1));
  // The row left behind (row -2) is free, the 12 that stay are the same objects.
  const std::vector<SceneObject*> rowLeft(first.begin(), first.begin() + 4);
  EXPECT_EQ(t.TilesPool()->freeObjects.size(), 4u);
  for (SceneObject* tile : rowLeft) {
    EXPECT_FALSE(tile->ActiveSelf());
    EXPECT_EQ(std::count(t.Tiles().begin(), t.Tiles().end(), tile), 0);
  }
  // The tiles that stay keep their order and move up four places in the list, which leaves the new
  // row at its end.
  for (size_t k = 4; k < first.size(); ++k) EXPECT_EQ(t.Tiles()[k - 4], first[k]);
  // New cells are filled before the old row is freed: the first crossing clones.
  EXPECT_EQ(scene.ObjectCount(), objects + 4);

  plane.GetTransform().SetPosition(Vec3(25, 0, 5));  // into row 2
  Frame();
  EXPECT_EQ(CellsOf(t), Block(0, 3, -2, 1));
  // The second crossing reuses the four tiles the first one freed.
  EXPECT_EQ(scene.ObjectCount(), objects + 4);
  // Laying row 3 used up the four free tiles, then row -1 was freed, so the count is four again.
  EXPECT_EQ(t.TilesPool()->freeObjects.size(), 4u);
  for (SceneObject* tile : rowLeft) EXPECT_EQ(std::count(t.Tiles().begin(), t.Tiles().end(), tile), 1);
  EXPECT_EQ(t.TilesPool()->SpawnedCount(), 16);
}

TEST_F(TileControllerTest, PlaneBackAtTheOriginMovesTheWholeBlockInOneFrame) {
  TileController& t = Build(Vec2(10, 10), Vec3(5005, 0, -3005));
  Frame();
  // The plane leaves cell (500, -301), whose block shares no cell with the one around (0, 0).
  // Sixteen new tiles are taken before the sixteen old ones go back, hence 16 spawned and 16 free
  // at the end.
  plane.GetTransform().SetPosition(Vec3(0, 0, 0));
  Frame();
  EXPECT_EQ(CellsOf(t), Block(-2, 1, -2, 1));
  EXPECT_EQ(t.TilesPool()->SpawnedCount(), 16);
  EXPECT_EQ(t.TilesPool()->freeObjects.size(), 16u);
}

struct NegativeCase {
  float x;
  int row;
};

class TileControllerNegativeTest : public TileControllerTest,
                                   public ::testing::WithParamInterface<NegativeCase> {};

// Truncation would put -0.001 / 10 in cell 0, while flooring gives -1. An exact edge belongs to
// the cell above it, so -10.0 is still row -1 and -10.5 is row -2. The column is -1 throughout,
// which makes the columns run from -3 to 0.
TEST_P(TileControllerNegativeTest, CellsRoundTowardMinusInfinity) {
  TileController& t = Build(Vec2(10, 10), Vec3(GetParam().x, 0, -0.001f));
  Frame();
  EXPECT_EQ(t.getRow(plane.GetTransform().Position()), GetParam().row);
  EXPECT_EQ(t.getColumn(plane.GetTransform().Position()), -1);
  EXPECT_EQ(CellsOf(t), Block(GetParam().row - 2, GetParam().row + 1, -3, 0));
}

INSTANTIATE_TEST_SUITE_P(Coordinates, TileControllerNegativeTest,
                         ::testing::Values(NegativeCase{-5.0f, -1}, NegativeCase{-10.0f, -1},
                                           NegativeCase{-10.5f, -2}, NegativeCase{-0.001f, -1},
                                           NegativeCase{0.0f, 0}, NegativeCase{9.99f, 0}));

TEST_F(TileControllerTest, SizesThatDoNotDivideEvenlyStillFindTheirTilesAgain) {
  // 0.7 × −7 ÷ 0.7 rounds just below −7 in single precision; a tile laid on
  // cell −7 must still be recognised there, frame after frame.
  TileController& t = Build(Vec2(0.7f, 0.7f), Vec3(-4.6f, 0, -4.6f));
  // -4.6 / 0.7 is about -6.57, so the centre is cell -7 and the block covers -9 to -6 on both
  // axes.
  Frame();
  const std::vector<SceneObject*> before = t.Tiles();
  for (int k = 0; k < 5; ++k) {
    Frame();
    // A tile taken for one of a neighbouring cell would be replaced, and the list would change
    // although the plane stands still.
    EXPECT_EQ(t.Tiles(), before);
  }
  EXPECT_TRUE(t.TilesPool()->freeObjects.empty());
  EXPECT_EQ(CellsOf(t).size(), 16u);
}

// Each case spoils one input and leaves the others valid, so a refusal can be traced to that
// input.
struct InvalidCase {
  const char* what;
  bool prefab;
  bool center;
  int radius;
  Vec2 size;
};

class TileControllerInvalidTest : public TileControllerTest,
                                  public ::testing::WithParamInterface<InvalidCase> {};

TEST_P(TileControllerInvalidTest, RefusesToSetUp) {
  const InvalidCase& c = GetParam();
  std::vector<std::string> errors;
  rt.GetLog().listeners.Add(engine::Delegate<engine::LogLevel, const std::string&>::FromCallable(
      [&errors](engine::LogLevel level, const std::string& text) {
        if (level == engine::LogLevel::Error) errors.push_back(text);
      }));
  TileController& t = Build(c.size, Vec3(5, 0, 5), c.radius);
  // Cleared after Build but before the first Frame, in time for the start hook to see it.
  if (!c.prefab) t.tilePrefab = nullptr;
  if (!c.center) t.centerTransform = nullptr;
  Frame();
  Frame();

  // Two frames have run, yet exactly one error is expected: a refused setup must not report again
  // on each frame.
  EXPECT_EQ(errors, std::vector<std::string>{"Invalid data in Tile controller!"});
  EXPECT_FALSE(t.IsSetUp());
  EXPECT_TRUE(t.Tiles().empty());
  EXPECT_EQ(t.TilesPool(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Data, TileControllerInvalidTest,
                         ::testing::Values(InvalidCase{"NoTemplate", false, true, 2, Vec2(10, 10)},
                                           InvalidCase{"NoCentre", true, false, 2, Vec2(10, 10)},
                                           InvalidCase{"RadiusZero", true, true, 0, Vec2(10, 10)},
                                           InvalidCase{"RadiusNegative", true, true, -1, Vec2(10, 10)},
                                           InvalidCase{"SizeZero", true, true, 2, Vec2(0, 0)},
                                           InvalidCase{"SizeZeroAlongZ", true, true, 2, Vec2(10, 0)}),
                         [](const ::testing::TestParamInfo<InvalidCase>& info) {
                           // GoogleTest builds the test's name from this, so each `what` has to be
                           // unique and free of spaces and punctuation.
                           return std::string(info.param.what);
                         });

}  // namespace
}  // namespace contrail
