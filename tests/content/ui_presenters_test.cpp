// SPDX-License-Identifier: MIT
// What the interface shows beside the game's own labels: the store cells'
// faces, the best time at game over, and the refusal of a price that cannot
// be paid, in the default scene run headless.

#include "content/ui_presenters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "content/game_scene.h"
#include "content/scene_builder.h"
#include "content/ui_style.h"
#include "engine/button.h"
#include "engine/image.h"
#include "engine/interface_cues.h"
#include "engine/scene.h"
#include "engine/scene_object.h"
#include "engine/text.h"
#include "game/game_mode.h"
#include "sdk/platform.h"
#include "store/store_item.h"
#include "store/strore_controller.h"
#include "support/scene_fixture.h"
#include "ui/popup_controller.h"
#include "ui/popup_title.h"

namespace contrail::content {
namespace {

using Kind = StoreCellFace::Kind;

TEST(StoreCellFace, SaysInUseChooseOrThePriceGreyedWhenItCannotBePaid) {
  struct Case {
    bool owned, selected;
    int32_t price, balance;
    Kind kind;
    bool affordable;
  };
  const Case cases[] = {
      {true, true, 100, 0, Kind::InUse, true},      // the skin on the plane
      {true, false, 100, 0, Kind::Choose, true},    // owned, not in use: no price to pay
      {false, false, 100, 100, Kind::Price, true},  // exactly enough
      {false, false, 100, 99, Kind::Price, false},  // one coin short: greyed
      {false, false, 0, 0, Kind::Price, true},      // free
      {false, true, 250, 10, Kind::Price, false},   // highlighted but not owned still shows its price
      {false, false, 2147483647, -2147483647 - 1, Kind::Price, false},  // no wrap-around
  };
  for (const Case& c : cases) {
    const StoreCellFace face = StoreCellFaceFor(c.owned, c.selected, c.price, c.balance);
    EXPECT_EQ(face.kind, c.kind) << c.owned << c.selected << " " << c.price << "/" << c.balance;
    EXPECT_EQ(face.affordable, c.affordable) << c.owned << c.selected << " " << c.price << "/" << c.balance;
  }
}

TEST(BestLine, TheBestBeforeThisGameDecidesANewBest) {
  struct Case {
    int64_t score;
    std::vector<int64_t> top;  // best first, this game's own time among them when posted
    int64_t best;
    bool newBest;
  };
  const Case cases[] = {
      {12, {12}, 12, true},                         // the first game on the board
      {12, {20, 12}, 20, false},                    // below the best
      {30, {30, 20}, 30, true},                     // above the best before it
      {20, {20, 20}, 20, false},                    // equal to an earlier best: not a new one
      {0, {}, 0, false},                            // under a second: nothing was posted
      {0, {15, 9}, 15, false},   {7, {}, 7, true},  // posted but the board could not be read
  };
  for (const Case& c : cases) {
    const BestLine line = BestLineFor(c.score, c.top.data(), c.top.size());
    EXPECT_EQ(line.best, c.best) << c.score;
    EXPECT_EQ(line.newBest, c.newBest) << c.score;
  }
}

class InterfaceSceneTest : public test::SceneFixture {
 protected:
  ~InterfaceSceneTest() override { sdk::Platform::Reset(); }

  void Build() {
    std::ifstream in(BundledScenePath());
    scene_ = BuildGameScene(Runtime(), nlohmann::json::parse(in));
    Advance(0.5f);
    Click("AcceptPolicyButton");
    Advance(0.2f);
  }
  void Click(const std::string& name) {
    ASSERT_EQ(engine::ClickButton(Scene(), name), engine::ClickResult::Clicked) << name;
  }
  size_t Refusals(const engine::SceneObject* object) {
    size_t n = 0;
    for (const auto& e : Runtime().GetInterfaceCues().Events())
      n += e.cue == engine::InterfaceCue::Refuse && e.object == object;
    return n;
  }
  engine::Text& Find(engine::SceneObject& root, const std::string& name) {
    engine::SceneObject* o = root.FindChild(name);
    EXPECT_NE(o, nullptr) << name;
    return *o->GetComponent<engine::Text>();
  }

  GameScene scene_;
};

TEST_F(InterfaceSceneTest, ATapOnAPriceThatCannotBePaidIsRefusedWithACueAndChangesNothing) {
  Build();
  Click("StoreButton");
  Frame();
  const auto& cells = scene_.store->StoreItems();
  ASSERT_GE(cells.size(), 2u);
  engine::SceneObject& owned = cells[0]->Object();
  engine::SceneObject& forSale = cells[1]->Object();
  ASSERT_GT(cells[1]->BillingInfo.Price, 0);
  // The skin on the plane says so; the price the player cannot pay is greyed.
  EXPECT_EQ(Find(*owned.FindChild("ToggleButton"), "Label").text, "In use");
  EXPECT_EQ(forSale.FindChild("BuyButton")->GetComponent<engine::Image>()->color, style::kDisabled);

  Click("StoreCell1");
  EXPECT_EQ(Refusals(&forSale), 1u);
  EXPECT_EQ(scene_.store->currentlySelected, cells[0]) << "the store refuses as before";
  EXPECT_FALSE(cells[1]->IsSeletable());
  // An owned cell is chosen, not refused; the cues wait for the front end.
  Click("StoreCell0");
  EXPECT_EQ(Refusals(&owned), 0u);
  Frame();
  EXPECT_EQ(Refusals(&forSale), 1u);
  Runtime().GetInterfaceCues().Clear();
  EXPECT_EQ(Refusals(&forSale), 0u);
}

TEST_F(InterfaceSceneTest, APopupIsOpenAndTakesTapsFromTheMomentItOpens) {
  Build();
  // No frame between: its entrance is only drawn.
  Click("SettingsButton");
  EXPECT_TRUE(scene_.popupController->IsOpen(PopupTitle::Settings));
  Click("MusicButton");
  Click("MusicButton");
  Click("CloseSettingsButton");
  EXPECT_FALSE(scene_.popupController->IsOpen(PopupTitle::Settings));
}

TEST_F(InterfaceSceneTest, TheGameOverPanelShowsThisGamesTimeAndTheBest) {
  Build();
  Click("PlayButton");
  for (float t = 0.0f; scene_.gameMode->IsGameStarted && t < 60.0f; t += kFrame) Frame();
  ASSERT_FALSE(scene_.gameMode->IsGameStarted);
  Frame();
  const bool offer = scene_.popupController->IsOpen(PopupTitle::GameOver);
  engine::SceneObject& panel = *Scene().Find(offer ? "GameOverPopup" : "RestartPopup");
  const auto seconds = static_cast<int64_t>(scene_.gameMode->SurviveTime);
  ASSERT_GT(seconds, 0);
  EXPECT_EQ(Find(panel, "SurviveTime").text, std::to_string(seconds) + " s");
  // The first game on a fresh board is its best.
  EXPECT_EQ(Find(panel, "BestTime").text, "Best " + std::to_string(seconds) + " s");
  EXPECT_TRUE(panel.FindChild("NewBest")->ActiveSelf());
  EXPECT_FALSE(panel.FindChild("BestTime")->ActiveSelf()) << "the mark takes the best time's place";
}

// The menu says nothing of a best before there is one, and the game's time
// once the player is back from it.
TEST_F(InterfaceSceneTest, TheMenuShowsTheBestTimeOnceThereIsOne) {
  Build();
  engine::SceneObject& band = *scene_.menuLayer->FindChild("MenuBestBand");
  Frame();
  EXPECT_FALSE(band.ActiveSelf());
  Click("PlayButton");
  for (float t = 0.0f; scene_.gameMode->IsGameStarted && t < 60.0f; t += kFrame) Frame();
  ASSERT_FALSE(scene_.gameMode->IsGameStarted);
  const auto seconds = static_cast<int64_t>(scene_.gameMode->SurviveTime);
  ASSERT_GT(seconds, 0);
  Frame();
  Click(scene_.popupController->IsOpen(PopupTitle::GameOver) ? "DeclineButton" : "RestartButton");
  for (int i = 0; i < 3; ++i) Frame();
  ASSERT_TRUE(scene_.menuLayer->ActiveInHierarchy());
  EXPECT_TRUE(band.ActiveSelf());
  EXPECT_EQ(Find(band, "MenuBestLabel").text, "Best " + std::to_string(seconds) + " s");
}

}  // namespace
}  // namespace contrail::content
