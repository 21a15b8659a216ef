// SPDX-License-Identifier: MIT
#include "ui/popup_controller.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "core/game_events_system.h"
#include "engine/input.h"
#include "engine/log.h"
#include "support/scene_fixture.h"
#include "ui_scene.h"

namespace contrail::test {
namespace {

// Drives the popup controller of a complete UI scene with short scripts of opens, closes and Back
// presses, then compares the event log, the list of open titles and the visible panels. The popups
// form a queue: the one opened first is on screen and the rest wait. Run turns a script into
// calls, and the table of cases below feeds it. The later tests look at what listeners see during
// a close, at the way back from the game over popup and at titles that have no panel.
class PopupControllerTest : public SceneFixture {
 protected:
  PopupControllerTest() {
    s.Build(Scene(), log);
    Frame();
    // Start-up may have logged events already; the tests compare whole logs, so each begins with
    // an empty one.
    log.lines.clear();
  }

  // The key only takes effect in the frame that follows, so both belong together.
  void PressBack() {
    Runtime().GetInput().Headless()->PressKey(engine::Key::Back);
    Frame();
  }

  // Finds a title by trying the values 0 to 4 against ToString, so the bound must grow with the
  // enum. An unknown name fails the test but still returns Settings, as the caller needs some
  // value.
  static PopupTitle Title(const std::string& name) {
    for (int i = 0; i < 5; ++i)
      if (name == ToString(static_cast<PopupTitle>(i))) return static_cast<PopupTitle>(i);
    ADD_FAILURE() << "no popup named " << name;
    return PopupTitle::Settings;
  }

  /// Steps separated by commas: "open T", "close T", "close", "closeAll", "back".
  void Run(const std::string& steps) {
    // Splits at commas, then at spaces, so blanks around a step do no harm. "close Store" gives
    // the verb "close" and the title "Store", while "close" alone leaves the title empty and calls
    // the overload without one, which closes the first in the queue.
    std::stringstream in(steps);
    std::string step;
    while (std::getline(in, step, ',')) {
      std::stringstream words(step);
      std::string verb, title;
      words >> verb >> title;
      if (verb == "open") {
        s.popups->Open(Title(title));
      } else if (verb == "close" && !title.empty()) {
        s.popups->Close(Title(title));
      } else if (verb == "close") {
        s.popups->Close();
      } else if (verb == "closeAll") {
        s.popups->CloseAll();
      } else if (verb == "back") {
        PressBack();
      } else {
        ADD_FAILURE() << "unknown step " << step;
      }
    }
  }

  EventLog log;
  UiScene s;
};

// One script with the state it must leave behind. The name becomes part of the test name, so it
// must be unique and hold no spaces.
struct ListCase {
  const char* name;
  const char* steps;
  /// Closes and OnBack events after the opens, in order.
  std::vector<std::string> closes;
  const char* open;     // titles left open, first opened first
  const char* visible;  // panels on screen
};

class PopupListTest : public PopupControllerTest, public ::testing::WithParamInterface<ListCase> {};

TEST_P(PopupListTest, FollowsTheFirstComeRule) {
  const ListCase& c = GetParam();
  Run(c.steps);
  std::vector<std::string> closes;
  // Finding "open " at position 0 is a test for a prefix. Opens are left out because the script
  // already tells them; OnBack, with its capital, stays in.
  for (const auto& line : log.lines)
    if (line.rfind("open ", 0) != 0) closes.push_back(line);
  EXPECT_EQ(closes, c.closes);
  EXPECT_EQ(s.OpenTitles(), c.open);
  EXPECT_EQ(s.VisiblePanels(), c.visible);
}

// Each close is heard as a pair, "close T" and then "OnBack T". A title opened twice still goes
// with one such pair: after Store, Settings, Store, a single close of Store leaves just Settings,
// now on screen. Closing a title that is not open logs nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, PopupListTest,
    ::testing::Values(
        ListCase{"OneOpenIsShownAtOnce", "open Settings", {}, "Settings", "Settings"},
        ListCase{
            "ASecondOneWaitsBehindTheFirst", "open Settings,open Store", {}, "Settings Store", "Settings"},
        ListCase{"ClosingTheFirstShowsTheNext",
                 "open Settings,open Store,close Settings",
                 {"close Settings", "OnBack Settings"},
                 "Store",
                 "Store"},
        ListCase{"ClosingAWaitingOneLeavesTheFirstOnScreen",
                 "open Settings,open Store,close Store",
                 {"close Store", "OnBack Store"},
                 "Settings",
                 "Settings"},
        ListCase{"OpenedTwiceGoesAtOnce",
                 "open Store,open Store,close Store",
                 {"close Store", "OnBack Store"},
                 "",
                 ""},
        ListCase{"OpenedTwiceBehindAnotherGoesAtOnce",
                 "open Store,open Settings,open Store,close Store",
                 {"close Store", "OnBack Store"},
                 "Settings",
                 "Settings"},
        ListCase{"ClosingOneThatIsNotOpenDoesNothing",
                 "open Settings,close Store,close GameOver",
                 {},
                 "Settings",
                 "Settings"},
        ListCase{"CloseWithNothingOpenDoesNothing", "close,closeAll", {}, "", ""},
        ListCase{"CloseAllGoesFirstOpenedFirst",
                 "open Settings,open Store,open Restart,closeAll",
                 {"close Settings", "OnBack Settings", "close Store", "OnBack Store", "close Restart",
                  "OnBack Restart"},
                 "",
                 ""},
        ListCase{"BackClosesTheOneOnScreen",
                 "open Settings,open Store,back",
                 {"close Settings", "OnBack Settings"},
                 "Store",
                 "Store"},
        ListCase{"BackWithNothingOpenDoesNothing", "back", {}, "", ""},
        // Only a decision may take the policy away.
        ListCase{"BackLeavesThePolicyOnScreen", "open Policy,back", {}, "Policy", "Policy"},
        ListCase{"BackClosesWhatCoversThePolicyOnly",
                 "open Settings,open Policy,back",
                 {"close Settings", "OnBack Settings"},
                 "Policy",
                 "Policy"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PopupControllerTest, OpensAndClosesAreHeardWithTheirTitles) {
  // The plain close takes Settings, the first in the queue, and Back then takes Store, which has
  // come on screen. The repeated open of Store is heard, yet it adds no second close.
  Run("open Settings,open Store,open Store,close,back");
  const std::vector<std::string> expected = {"open Settings",  "open Store",      "open Store",
                                             "close Settings", "OnBack Settings", "close Store",
                                             "OnBack Store"};
  EXPECT_EQ(log.lines, expected);
}

// Hears OnBack and notes what the screen shows at that moment.
struct BackWatcher {
  UiScene* scene = nullptr;
  std::vector<std::string> seen;
  void OnBack(PopupData data) {
    seen.push_back(std::string(ToString(data.popupTitle)) + " open=[" + scene->OpenTitles() + "] visible=[" +
                   scene->VisiblePanels() + "] panel=" + (data.popup ? data.popup->Name() : "none"));
  }
};

TEST_F(PopupControllerTest, ListenersHearTheClosedPopupHiddenAndRemovedBeforeTheNextShows) {
  // The delegate holds a plain pointer to this local, so it must stay alive while OnBack can be
  // raised.
  BackWatcher watcher{&s, {}};
  GameEventsSystem<PopupControllerEvent, PopupData>::Instance().Subscribe(
      PopupControllerEvent::OnBack, engine::Delegate<PopupData>::From<&BackWatcher::OnBack>(&watcher));
  Run("open Settings,open Store,close Settings");
  // Stops the test before seen[0] is read from an empty vector.
  ASSERT_EQ(watcher.seen.size(), 1u);
  // At this moment Settings has left the list and its panel is hidden, while Store is listed but
  // not yet shown. A listener that opens or closes popups therefore works on a queue without the
  // closed one. The event still carries the panel that was closed.
  EXPECT_EQ(watcher.seen[0], "Settings open=[Store] visible=[] panel=SettingsPanel");
  EXPECT_EQ(s.VisiblePanels(), "Store");
}

TEST_F(PopupControllerTest, BackOnTheGameOverPopupReturnsToTheMenu) {
  // Plays up to the state after a crash: the game layer is on, the menu off and the offer on
  // screen. The assertion below makes sure the menu was really down before Back brings it up.
  s.gameMode->PrepareGame();
  s.ui->PlayClicked();
  s.gameMode->IsGameStarted = false;  // the plane has died
  s.ui->ShowGameOverScreen();
  ASSERT_FALSE(s.menuGroup->ActiveSelf());

  PressBack();

  // Returning to the menu closes all popups, and this checks that the offer is not closed and
  // heard a second time.
  EXPECT_EQ(log.Starting("OnBack"), std::vector<std::string>{"OnBack GameOver"});
  EXPECT_TRUE(s.menuGroup->ActiveSelf());
  EXPECT_FALSE(s.gameGroup->ActiveSelf());
  EXPECT_EQ(s.OpenTitles(), "");
}

TEST_F(PopupControllerTest, ATitleWithoutAPanelIsAnErrorAndOpensNothing) {
  // Only the record of Store goes, so Settings still opens normally and exactly one error is
  // expected, from the open of Store.
  std::erase_if(s.popups->popupsData, [](const PopupData& p) { return p.popupTitle == PopupTitle::Store; });
  const int errors = Runtime().GetLog().ErrorCount();
  Run("open Settings,open Store,close Settings");
  EXPECT_EQ(Runtime().GetLog().ErrorCount(), errors + 1);
  EXPECT_EQ(s.OpenTitles(), "");
  // Nothing that stands in for the missing popup is later closed as the settings.
  EXPECT_EQ(log.Starting("OnBack"), std::vector<std::string>{"OnBack Settings"});
}

TEST_F(PopupControllerTest, GetPopupDataFallsBackToSettingsWithoutAPanel) {
  s.popups->popupsData.clear();
  // With no record at all, the answer names Settings whatever was asked. Only the null panel tells
  // a caller that nothing was found, so that has to be checked before the title is used.
  EXPECT_EQ(s.popups->GetPopupData(PopupTitle::Restart), (PopupData{PopupTitle::Settings, nullptr}));
}

TEST(PopupTitleText, NamesEveryTitleAndTracesTheRecordByIt) {
  EXPECT_STREQ(ToString(PopupTitle::GameOver), "GameOver");
  EXPECT_STREQ(ToString(PopupTitle::Policy), "Policy");
  // The trace text holds the title alone, so a record without a panel can be traced too.
  EXPECT_EQ(BusPayloadText(PopupData{PopupTitle::Restart, nullptr}), "Restart");
  EXPECT_STREQ(BusPayloadTypeName<PopupData>::value, "PopupData");
}

}  // namespace
}  // namespace contrail::test
