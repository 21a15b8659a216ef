// SPDX-License-Identifier: MIT
#include "ui/populate_grid.h"

#include <gtest/gtest.h>

#include "engine/log.h"
#include "support/scene_fixture.h"

namespace contrail::test {
namespace {

// Fills an object with clones of a card through PopulateGrid and checks the count, then checks
// that a card which is the parent of the grid is refused.
class PopulateGridTest : public SceneFixture {};

TEST_F(PopulateGridTest, FillsTheGridWithClonesOfTheCard) {
  auto& card = MakeTemplate("Card");
  auto& grid = Make("Grid");
  auto& fill = grid.AddComponent<PopulateGrid>();
  fill.cardPrefab = &card;
  EXPECT_EQ(fill.cardNumber, 10);
  // Still in time: filling waits for the first frame, so it reads 3, not the default 10.
  fill.cardNumber = 3;
  Frame();
  ASSERT_EQ(grid.Children().size(), 3u);
  for (auto* child : grid.Children()) {
    EXPECT_TRUE(child->IsLive());
    EXPECT_NE(child, &card);
  }
}

TEST_F(PopulateGridTest, ACardThatHoldsTheGridIsRefused) {
  auto& card = Make("Card");
  auto& grid = Make("Grid", &card);
  grid.AddComponent<PopulateGrid>().cardPrefab = &card;
  // Comparing with the count before the frame demands exactly one new error.
  const int errors = Runtime().GetLog().ErrorCount();
  Frame();
  EXPECT_TRUE(grid.Children().empty());
  EXPECT_EQ(Runtime().GetLog().ErrorCount(), errors + 1);
}

}  // namespace
}  // namespace contrail::test
