// SPDX-License-Identifier: MIT
#include "services/ads_controller.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/game_events_system.h"
#include "services/ads_provider.h"
#include "services/i_ads_holder.h"
#include "support/scene_fixture.h"

namespace contrail::test {
namespace {

/// A placement whose readiness the test decides; a show succeeds when ready.
class FakePlacement : public AdsProvider {
 public:
  // One flag answers both IsReady and Show, so a refusal looks the same whichever of them the
  // controller relies on.
  bool ready = true;
  int shows = 0;
  bool IsReady() override { return ready; }
  // The attempt is counted even when it is refused, so the counter tells what the controller asked
  // for and not what was displayed.
  bool Show(bool) override {
    ++shows;
    return ready;
  }
  ENGINE_COMPONENT(FakePlacement)
};

// Hands the controller whatever placements the test has set. There is no banner, so these tests
// also require the controller to work with a null one.
class FakeHolder : public engine::Behaviour, public IAdsHolder {
 public:
  AdsProvider* rewarded = nullptr;
  AdsProvider* interstitial = nullptr;
  int inits = 0;
  void Init() override { ++inits; }
  AdsProvider* GetRewarded() override { return rewarded; }
  AdsProvider* GetInterstitial() override { return interstitial; }
  AdsProvider* GetBanner() override { return nullptr; }
  ENGINE_COMPONENT(FakeHolder)
};

class AdsControllerTest : public SceneFixture {
 protected:
  // The placements are put into the holder before the controller is added, and the first frame
  // comes after both, so the controller cannot start with a half-filled holder.
  AdsControllerTest() {
    auto& o = Make("Controllers");
    rewarded = &o.AddComponent<FakePlacement>();
    interstitial = &o.AddComponent<FakePlacement>();
    holder = &o.AddComponent<FakeHolder>();
    holder->rewarded = rewarded;
    holder->interstitial = interstitial;
    ads = &o.AddComponent<AdsController>();
    Frame();
    auto& strings = GameEventsSystem<GameModeEvent, std::string>::Instance();
    strings.Subscribe(GameModeEvent::ShowToast,
                      engine::Delegate<std::string>::From<&AdsControllerTest::Toast>(this));
    strings.Subscribe(GameModeEvent::RewardedComplited,
                      engine::Delegate<std::string>::From<&AdsControllerTest::Completed>(this));
  }

 public:
  void Toast(std::string text) { heard.push_back("toast " + text); }
  void Completed(std::string text) { heard.push_back("RewardedComplited '" + text + "'"); }
  void OnCompleted() { heard.push_back("completed"); }
  void OnSkipped() { heard.push_back("skipped"); }
  void OnCompleted2() { heard.push_back("completed 2"); }
  void OnSkipped2() { heard.push_back("skipped 2"); }

 protected:
  void SignPolicy() {
    GameEventsSystem<GameModeEvent, bool>::Instance().Raise(GameModeEvent::IsPolicySigned, true);
  }
  void EndGame() { GameEventsSystem<GameModeEvent, bool>::Instance().Raise(GameModeEvent::GameEnded, true); }
  // Takes the place of the ad network: it raises the event that a placement would raise about
  // itself.
  void Report(BusEvent<AdsEvent, AdsProvider*> e, AdsProvider* p) {
    GameEventsSystem<AdsEvent, AdsProvider*>::Instance().Raise(e, p);
  }
  // The order matters: the reward only marks the video as earned, and the close then runs a
  // callback. Reversed, the close would find no reward and run the skip.
  void Finish(AdsProvider* p) {
    Report(AdsEvent::OnAdRewarded, p);
    Report(AdsEvent::OnAdClosed, p);
  }
  // Asks for a video with the first pair of callbacks. The pair ending in 2 lets a test tell which
  // request was answered.
  void ShowFirstPair() {
    ads->ShowRewardedVideo(AdsController::Callback::From<&AdsControllerTest::OnCompleted>(this),
                           AdsController::Callback::From<&AdsControllerTest::OnSkipped>(this));
  }

  FakePlacement* rewarded = nullptr;
  FakePlacement* interstitial = nullptr;
  FakeHolder* holder = nullptr;
  AdsController* ads = nullptr;
  // Toasts, bus events and callbacks share one list, so a single comparison checks their order and
  // that nothing else happened.
  std::vector<std::string> heard;
};

// One entry of readyAtEnd is one game end. The entries of shownAtEnds are the numbers, counted
// from 1, of the ends at which an interstitial must appear.
struct InterstitialCase {
  const char* name;
  int32_t period;
  std::vector<bool> readyAtEnd;
  std::vector<int> shownAtEnds;
};

class InterstitialRuleTest : public AdsControllerTest,
                             public ::testing::WithParamInterface<InterstitialCase> {};

// With period 2 and readiness true, false, true, true, the first end counts as one, the second is
// not counted, the third makes two and shows, and the fourth begins a new count. The result is 3
// alone.
TEST_P(InterstitialRuleTest, ShowsOnCountedGameEnds) {
  const InterstitialCase& c = GetParam();
  ads->showInterstitialAfterGameOverPeriod = c.period;
  SignPolicy();
  std::vector<int> shownAt;
  for (size_t i = 0; i < c.readyAtEnd.size(); ++i) {
    interstitial->ready = c.readyAtEnd[i];
    // The counter is compared right after the event with no frame between, so the show must happen
    // while the event is being raised.
    const int before = interstitial->shows;
    EndGame();
    if (interstitial->shows != before) shownAt.push_back(static_cast<int>(i) + 1);
  }
  EXPECT_EQ(shownAt, c.shownAtEnds);
}

// Period 0 switches interstitials off even when the placement is ready. With period 1 an end that
// is not ready is simply missed, which gives 1 and 3.
INSTANTIATE_TEST_SUITE_P(
    Periods, InterstitialRuleTest,
    ::testing::Values(
        InterstitialCase{"Period2AlwaysReady", 2, {true, true, true, true, true, true}, {2, 4, 6}},
        // The second end is not counted, so the third is the second counted one.
        InterstitialCase{"Period2NotReadyAtSecondEnd", 2, {true, false, true, true}, {3}},
        InterstitialCase{"Period1", 1, {true, false, true}, {1, 3}},
        InterstitialCase{"Period0Never", 0, {true, true, true, true}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// No period is set here, so the test rests on the controller's default: the second end after
// signing is the one that shows.
TEST_F(AdsControllerTest, NoGameEndIsCountedBeforeThePolicyIsSigned) {
  EndGame();
  EndGame();
  SignPolicy();
  EndGame();
  EXPECT_EQ(interstitial->shows, 0);
  EndGame();
  EXPECT_EQ(interstitial->shows, 1);
}

// An unsigned policy refuses silently, without the toast that a signed player gets when no video
// is ready. Signing is also what initialises the holder, exactly once.
TEST_F(AdsControllerTest, NothingCanBeShownBeforeThePolicyIsSigned) {
  EXPECT_FALSE(ads->CanShowRewardedVideo());
  ShowFirstPair();
  EXPECT_EQ(rewarded->shows, 0);
  EXPECT_TRUE(heard.empty());
  SignPolicy();
  EXPECT_EQ(holder->inits, 1);
  EXPECT_TRUE(ads->CanShowRewardedVideo());
}

TEST_F(AdsControllerTest, AFinishedVideoRunsTheCompletionOnce) {
  SignPolicy();
  ShowFirstPair();
  EXPECT_EQ(rewarded->shows, 1);
  Finish(rewarded);
  // The flag and the pair are gone: a stray close runs nothing.
  Report(AdsEvent::OnAdClosed, rewarded);
  EXPECT_EQ(heard, std::vector<std::string>{"completed"});
}

// A close with no reward before it is how the controller recognises a skip.
TEST_F(AdsControllerTest, ASkippedVideoRunsTheSkip) {
  SignPolicy();
  ShowFirstPair();
  Report(AdsEvent::OnAdClosed, rewarded);
  EXPECT_EQ(heard, std::vector<std::string>{"skipped"});
}

// Leaving the application has the same effect as a reward, but the completion still waits for the
// close.
TEST_F(AdsControllerTest, LeavingTheApplicationFromTheAdvertCountsAsRewarded) {
  SignPolicy();
  ShowFirstPair();
  Report(AdsEvent::OnAdLeavingApplication, rewarded);
  Report(AdsEvent::OnAdClosed, rewarded);
  EXPECT_EQ(heard, std::vector<std::string>{"completed"});
}

// A failure does not discard the callbacks. They stay with the placement, so a later reward and
// close complete the original request without another show.
TEST_F(AdsControllerTest, AFailedVideoRunsNeitherAndLeavesThePairPending) {
  SignPolicy();
  ShowFirstPair();
  Report(AdsEvent::OnAdFailedToLoad, rewarded);
  EXPECT_TRUE(heard.empty());
  Finish(rewarded);
  EXPECT_EQ(heard, std::vector<std::string>{"completed"});
}

// The second request replaces the first pair. Neither callback of the first runs, not even its
// skip.
TEST_F(AdsControllerTest, OnlyTheSecondOfTwoShowsBeforeACloseCanRun) {
  SignPolicy();
  ShowFirstPair();
  ads->ShowRewardedVideo(AdsController::Callback::From<&AdsControllerTest::OnCompleted2>(this),
                         AdsController::Callback::From<&AdsControllerTest::OnSkipped2>(this));
  // Each handler is subscribed once however often a video is asked for.
  auto& channel = GameEventsSystem<AdsEvent, AdsProvider*>::Instance();
  EXPECT_EQ(channel.HandlerCount(AdsEvent::OnAdClosed), 2u);
  Finish(rewarded);
  EXPECT_EQ(heard, std::vector<std::string>{"completed 2"});
}

// The interstitial's reward must not leak into the rewarded video: after it, a plain close of the
// rewarded placement still counts as a skip.
TEST_F(AdsControllerTest, ACloseFromAnotherPlacementLeavesThePairAlone) {
  SignPolicy();
  ShowFirstPair();
  Finish(interstitial);
  EXPECT_TRUE(heard.empty());
  Report(AdsEvent::OnAdClosed, rewarded);
  EXPECT_EQ(heard, std::vector<std::string>{"skipped"});
}

// A refused request is not a skip: the player sees the toast and neither callback runs.
TEST_F(AdsControllerTest, ARefusedShowRaisesTheToastAndRunsNothing) {
  SignPolicy();
  rewarded->ready = false;
  ShowFirstPair();
  EXPECT_EQ(heard, std::vector<std::string>{"toast Sorry, no video available at this moment"});
}

// ShowRewarded takes no callbacks, so its caller learns of the completion from the event channel.
TEST_F(AdsControllerTest, ShowRewardedRaisesRewardedComplitedWhenTheVideoCompletes) {
  SignPolicy();
  ads->ShowRewarded();
  Finish(rewarded);
  EXPECT_EQ(heard, std::vector<std::string>{"RewardedComplited ''"});
}

// A listener of RewardedComplited gets no sign of a skip and must not wait for one.
TEST_F(AdsControllerTest, ASkippedShowRewardedRaisesNothing) {
  SignPolicy();
  ads->ShowRewarded();
  Report(AdsEvent::OnAdClosed, rewarded);
  EXPECT_TRUE(heard.empty());
}

}  // namespace
}  // namespace contrail::test
