// SPDX-License-Identifier: MIT
#include "services/analytics_manager.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "core/game_events_system.h"
#include "sdk/analytics.h"
#include "sdk/platform.h"
#include "support/scene_fixture.h"

namespace contrail::test {
namespace {

// Turns each logged event into one line of text, such as "ItemPurchased purchased_item=2", so a
// test can compare names, parameters and order at once. It registers itself for as long as it
// lives.
class RecordingAnalytics : public sdk::Analytics {
 public:
  RecordingAnalytics() { sdk::Platform::SetAnalytics(this); }
  ~RecordingAnalytics() override { sdk::Platform::Forget(static_cast<sdk::Analytics*>(this)); }
  void LogEvent(const std::string& name, const std::vector<sdk::AnalyticsParameter>& parameters) override {
    std::string line = name;
    for (const auto& p : parameters) line += " " + p.name + "=" + std::to_string(p.value);
    events.push_back(line);
  }
  std::vector<std::string> events;
};

class AnalyticsManagerTest : public SceneFixture {
 protected:
  // The recording member already exists when the manager is added, and the frame passes before a
  // test raises anything.
  AnalyticsManagerTest() {
    Make("Analytics").AddComponent<AnalyticsManager>();
    Frame();
  }
  void Store(BusEvent<StoreEvents, int32_t> e, int32_t v) {
    GameEventsSystem<StoreEvents, int32_t>::Instance().Raise(e, v);
  }
  void Coins(int32_t v) {
    GameEventsSystem<GameModeEvent, int32_t>::Instance().Raise(GameModeEvent::CoinsCountChanged, v);
  }

  RecordingAnalytics analytics;
};

// The four triggers come from two channels, three from the store's and one from the game mode's.
// Each has its own parameter name, which is part of what is checked.
TEST_F(AnalyticsManagerTest, EachTriggerLogsItsNameAndParameter) {
  Store(StoreEvents::StorePositionSelected, 1);
  Store(StoreEvents::ItemPurchased, 2);
  Store(StoreEvents::FreeSkinGiven, 4);
  Coins(42);
  const std::vector<std::string> expected{"StorePositionSelected selected_item=1",
                                          "ItemPurchased purchased_item=2", "FreeSkinGiven free_skin_given=4",
                                          "CoinsCountChanged coins_collected=42"};
  EXPECT_EQ(analytics.events, expected);
}

// Guards the widening of the 32-bit payload. Passed through an unsigned type, -1 would be logged
// as 4294967295 and INT32_MIN as a positive 2147483648.
TEST_F(AnalyticsManagerTest, NegativePayloadsStayNegativeIn64Bits) {
  Coins(-1);
  Store(StoreEvents::ItemPurchased, INT32_MIN);
  const std::vector<std::string> expected{"CoinsCountChanged coins_collected=-1",
                                          "ItemPurchased purchased_item=-2147483648"};
  EXPECT_EQ(analytics.events, expected);
}

// The manager neither groups nor reorders: each event is logged as it arrives, so the order in the
// log is the order of the raises.
TEST_F(AnalyticsManagerTest, APurchaseLogsItsThreeEventsInTheStoresOrder) {
  // The store's purchase: the skin becomes owned, the balance drops, the cell is selected.
  Store(StoreEvents::ItemPurchased, 3);
  Coins(37);
  Store(StoreEvents::StorePositionSelected, 3);
  const std::vector<std::string> expected{"ItemPurchased purchased_item=3",
                                          "CoinsCountChanged coins_collected=37",
                                          "StorePositionSelected selected_item=3"};
  EXPECT_EQ(analytics.events, expected);
}

// ScoreChanged travels on the same channel as CoinsCountChanged, so the manager has to choose by
// event and not by channel.
TEST_F(AnalyticsManagerTest, OtherEventsOfTheSameChannelsAreNotLogged) {
  GameEventsSystem<GameModeEvent, int32_t>::Instance().Raise(GameModeEvent::ScoreChanged, 5);
  EXPECT_TRUE(analytics.events.empty());
}

// A plain TEST, without a scene or the recording fake. The check is that the call returns with no
// service registered.
TEST(AnalyticsManagerWithoutSink, LoggingWithoutAnAnalyticsServiceDoesNothing) {
  sdk::Platform::SetAnalytics(nullptr);
  AnalyticsManager::LogEvent("CoinsCountChanged", "coins_collected", 1);
  SUCCEED();
}

}  // namespace
}  // namespace contrail::test
