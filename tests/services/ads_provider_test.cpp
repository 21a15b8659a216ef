// SPDX-License-Identifier: MIT
#include "services/ads_provider.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/game_events_system.h"
#include "engine/log.h"
#include "support/scene_fixture.h"

namespace contrail::test {
namespace {

/// Opens the event handlers to the test and counts load requests.
class OpenPlacement : public AdsProvider {
 public:
  // Starts as false, so a close asks for a new advert unless the test says that one is ready.
  bool ready = false;
  int requests = 0;
  bool IsReady() override { return ready; }
  void RequestAds() override { ++requests; }
  using AdsProvider::HandleOnAdClosed;
  using AdsProvider::HandleOnAdFailedToLoad;
  using AdsProvider::HandleOnAdLeftApplication;
  using AdsProvider::HandleOnAdLoaded;
  using AdsProvider::HandleOnAdOpened;
  ENGINE_COMPONENT(OpenPlacement)
};

using HandlerFn = void (OpenPlacement::*)(const void*, const AdEventArgs&);

// One handler with the event it must raise and the exact line it must log while debugging is on.
struct HandlerCase {
  const char* name;
  HandlerFn handler;
  AdsEvent raised;
  const char* debugLine;
};

// Events and log lines are collected separately, since the event is raised in either debug mode
// and the line in only one.
class AdsProviderHandlerTest : public SceneFixture, public ::testing::WithParamInterface<HandlerCase> {
 protected:
  AdsProviderHandlerTest() {
    placement = &Make("Placement").AddComponent<OpenPlacement>();
    Runtime().GetLog().listeners.Add(
        engine::Delegate<engine::LogLevel, const std::string&>::From<&AdsProviderHandlerTest::Logged>(this));
  }

 public:
  // Keeps the pointer that the event carried, so the test can check that a placement reports
  // itself.
  void Heard(AdsProvider* p) { events.push_back(p); }
  void Logged(engine::LogLevel, const std::string& text) { logs.push_back(text); }

 protected:
  OpenPlacement* placement = nullptr;
  std::vector<AdsProvider*> events;
  std::vector<std::string> logs;
};

// The handler runs twice, first with debugging off and then on. The first run must raise the event
// and leave the log empty; the second adds exactly one line and a second event.
TEST_P(AdsProviderHandlerTest, RaisesItsEventWithThePlacementAndLogsOnlyWhenDebugging) {
  const HandlerCase& c = GetParam();
  // Only the expected event is heard, so a handler raising another one fails.
  GameEventsSystem<AdsEvent, AdsProvider*>::Instance().Subscribe(
      BusEvent<AdsEvent, AdsProvider*>::Checked(c.raised),
      engine::Delegate<AdsProvider*>::From<&AdsProviderHandlerTest::Heard>(this));
  // Every handler receives this message, but only the failure case expects to find it in its line.
  const AdEventArgs args{"no fill"};
  (placement->*c.handler)(nullptr, args);
  EXPECT_TRUE(logs.empty());
  // An ASSERT ends the test here when nothing was raised, before the next line would read an empty
  // vector.
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0], placement);

  placement->SetIsDebugEnabled(true);
  (placement->*c.handler)(nullptr, args);
  EXPECT_EQ(logs, std::vector<std::string>{c.debugLine});
  EXPECT_EQ(events.size(), 2u);
}

// Handler and event names do not always match: HandleOnAdOpened raises OnAdOpening and
// HandleOnAdLeftApplication raises OnAdLeavingApplication.
INSTANTIATE_TEST_SUITE_P(
    Handlers, AdsProviderHandlerTest,
    ::testing::Values(HandlerCase{"Loaded", &OpenPlacement::HandleOnAdLoaded, AdsEvent::OnAdLoaded,
                                  "HandleAdLoaded event received"},
                      HandlerCase{"FailedToLoad", &OpenPlacement::HandleOnAdFailedToLoad,
                                  AdsEvent::OnAdFailedToLoad,
                                  "HandleFailedToReceiveAd event received with message: no fill"},
                      HandlerCase{"Opened", &OpenPlacement::HandleOnAdOpened, AdsEvent::OnAdOpening,
                                  "HandleAdOpened event received"},
                      HandlerCase{"Closed", &OpenPlacement::HandleOnAdClosed, AdsEvent::OnAdClosed,
                                  "HandleAdClosed event received"},
                      HandlerCase{"LeftApplication", &OpenPlacement::HandleOnAdLeftApplication,
                                  AdsEvent::OnAdLeavingApplication,
                                  "HandleAdLeftApplication event received"}),
    [](const auto& info) { return std::string(info.param.name); });

class AdsProviderTest : public SceneFixture {};

// The first close finds nothing ready and makes one request. The second finds an advert ready, so
// the total stays at one and a loaded advert is not requested again.
TEST_F(AdsProviderTest, AClosedAdvertIsRequestedAgainOnlyWhenNothingIsReady) {
  auto& placement = Make("Placement").AddComponent<OpenPlacement>();
  placement.HandleOnAdClosed(nullptr, {});
  EXPECT_EQ(placement.requests, 1);
  placement.ready = true;
  placement.HandleOnAdClosed(nullptr, {});
  EXPECT_EQ(placement.requests, 1);
}

// The base class can be added as a component itself. It keeps the identifier given to Init but
// refuses every show here, so a placement that overrides nothing does no harm to its caller.
TEST_F(AdsProviderTest, TheBaseShowsNothingAndIsNeverReady) {
  auto& placement = Make("Placement").AddComponent<AdsProvider>();
  placement.Init("id-1");
  EXPECT_EQ(placement.AdId(), "id-1");
  EXPECT_FALSE(placement.IsReady());
  EXPECT_FALSE(placement.Show(true));
  EXPECT_FALSE(placement.IsDebugEnabled());
}

}  // namespace
}  // namespace contrail::test
