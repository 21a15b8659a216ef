// SPDX-License-Identifier: MIT
// The placements over the shipped ad network, driven as the game drives them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/game_events_system.h"
#include "engine/log.h"
#include "sdk/platform.h"
#include "sdk/simulated_ad_network.h"
#include "services/ads_controller.h"
#include "services/ads_network_resolver.h"
#include "services/network_banner_ads.h"
#include "services/network_interstitial_ads.h"
#include "services/network_rewarded_video.h"
#include "support/scene_fixture.h"

namespace contrail::test {
namespace {

// Joins the controller, the three placements and the simulated network. Lines starting with "init"
// or "show" come from the network itself, the other lines from the event channels or the
// callbacks.
class NetworkAdsTest : public SceneFixture {
 protected:
  NetworkAdsTest() {
    network = &Make("PlatformServices").AddComponent<sdk::SimulatedAdNetwork>();
    // Registered before the resolver and the placements are added, so the network is there for
    // their first frame.
    sdk::Platform::SetAds(network);
    network->onInitialize.Add(engine::Delegate<const std::string&>::From<&NetworkAdsTest::Initialised>(this));
    network->onShow.Add(engine::Delegate<const std::string&>::From<&NetworkAdsTest::Shown>(this));

    auto& o = Make("Controllers");
    resolver = &o.AddComponent<AdsNetworkResolver>();
    resolver->gameIdAndroid = "android-game";
    // The identifiers are copied from the network so that both sides agree. The rewarded placement
    // ignores results that carry another identifier.
    resolver->rewardedPlacementId = network->rewardedPlacementId;
    resolver->videoPlacementId = network->interstitialPlacementId;
    resolver->bannerPlacementId = network->bannerPlacementId;
    rewarded = &o.AddComponent<NetworkRewardedVideo>();
    interstitial = &o.AddComponent<NetworkInterstitialAds>();
    banner = &o.AddComponent<NetworkBannerAds>();
    ads = &o.AddComponent<AdsController>();
    Frame();

    // These subscriptions come before any video is asked for. The order of the expected lines
    // depends on that, so a video requested earlier would change it.
    auto& channel = GameEventsSystem<AdsEvent, AdsProvider*>::Instance();
    using Handler = engine::Delegate<AdsProvider*>;
    channel.Subscribe(AdsEvent::OnAdRewarded, Handler::From<&NetworkAdsTest::Rewarded>(this));
    channel.Subscribe(AdsEvent::OnAdClosed, Handler::From<&NetworkAdsTest::Closed>(this));
    channel.Subscribe(AdsEvent::OnAdFailedToLoad, Handler::From<&NetworkAdsTest::Failed>(this));
    GameEventsSystem<AdsEvent, float>::Instance().Subscribe(
        AdsEvent::BannerHeightCalculated, engine::Delegate<float>::From<&NetworkAdsTest::BannerHeight>(this));
    GameEventsSystem<GameModeEvent, std::string>::Instance().Subscribe(
        GameModeEvent::ShowToast, engine::Delegate<std::string>::From<&NetworkAdsTest::Toast>(this));
    Runtime().GetLog().listeners.Add(
        engine::Delegate<engine::LogLevel, const std::string&>::From<&NetworkAdsTest::Logged>(this));
  }

 public:
  void Initialised(const std::string& id) { heard.push_back("init " + id); }
  void Shown(const std::string& placement) { heard.push_back("show " + placement); }
  // The payload is written by its kind, so the line also shows which placement the event was
  // about.
  void Rewarded(AdsProvider* p) { heard.push_back("OnAdRewarded " + BusPayloadText(p)); }
  void Closed(AdsProvider* p) { heard.push_back("OnAdClosed " + BusPayloadText(p)); }
  void Failed(AdsProvider* p) { heard.push_back("OnAdFailedToLoad " + BusPayloadText(p)); }
  void BannerHeight(float h) {
    heard.push_back("BannerHeightCalculated " + std::to_string(static_cast<int>(h)));
  }
  void Logged(engine::LogLevel, const std::string& text) { logs.push_back(text); }
  void Toast(std::string text) { heard.push_back("toast " + text); }
  void OnCompleted() { heard.push_back("completed"); }
  void OnSkipped() { heard.push_back("skipped"); }

 protected:
  void SignPolicy() {
    GameEventsSystem<GameModeEvent, bool>::Instance().Raise(GameModeEvent::IsPolicySigned, true);
  }
  void AskForVideo() {
    ads->ShowRewardedVideo(AdsController::Callback::From<&NetworkAdsTest::OnCompleted>(this),
                           AdsController::Callback::From<&NetworkAdsTest::OnSkipped>(this));
  }
  // Searches the whole log, because other lines may stand around the expected one.
  bool HasLog(const std::string& line) const {
    for (auto& l : logs)
      if (l == line) return true;
    return false;
  }
  // Here from is the size of the list at an earlier moment. Since lines are only ever appended, it
  // cannot lie past the end.
  std::vector<std::string> HeardAfter(size_t from) const { return {heard.begin() + from, heard.end()}; }

  sdk::SimulatedAdNetwork* network = nullptr;
  AdsNetworkResolver* resolver = nullptr;
  NetworkRewardedVideo* rewarded = nullptr;
  NetworkInterstitialAds* interstitial = nullptr;
  NetworkBannerAds* banner = nullptr;
  AdsController* ads = nullptr;
  std::vector<std::string> heard;
  std::vector<std::string> logs;
};

// Everything happens while the policy event is raised, with no frame in between. The banner's
// height is announced before the banner is shown, so a layout can make room for it first.
TEST_F(NetworkAdsTest, SigningThePolicyInitialisesTheNetworkAndShowsTheBanner) {
  SignPolicy();
  const std::vector<std::string> expected{"init android-game", "BannerHeightCalculated 90", "show banner"};
  EXPECT_EQ(heard, expected);
  EXPECT_EQ(ads->rewardedAds, rewarded);
  EXPECT_TRUE(ads->CanShowRewardedVideo());
  EXPECT_TRUE(network->IsBannerShown());
}

// Two seconds without readiness must not show the banner or end the polling. Once it is ready,
// 0.55 seconds must be enough for the next poll to find it.
TEST_F(NetworkAdsTest, ABannerNotReadyIsPolledUntilItIs) {
  network->SetReady("banner", false);
  SignPolicy();
  Advance(2.0f);
  EXPECT_FALSE(network->IsBannerShown());
  network->SetReady("banner", true);
  Advance(0.55f);
  EXPECT_TRUE(network->IsBannerShown());
  EXPECT_EQ(heard.back(), "show banner");
}

// Asking only starts the video; its result arrives with the next frame. For that reason the first
// check sees the show alone.
TEST_F(NetworkAdsTest, AFinishedVideoIsRewardedThenClosedOnTheNextFrame) {
  SignPolicy();
  const size_t from = heard.size();
  AskForVideo();
  EXPECT_EQ(HeardAfter(from), std::vector<std::string>{"show rewarded"});
  Frame();
  // This test listens before the controller subscribes, so it hears the close first.
  const std::vector<std::string> expected{"show rewarded", "OnAdRewarded rewarded", "OnAdClosed rewarded",
                                          "completed"};
  EXPECT_EQ(HeardAfter(from), expected);
  EXPECT_TRUE(HasLog("Ads OnAdRewarded"));
}

// Each scripted result is set just before the request it applies to. The failure follows in the
// same scene, so the test also shows that a skip leaves the controller able to show again. A
// failure is neither closed nor passed to a callback.
TEST_F(NetworkAdsTest, ScriptedSkipAndFailReachTheController) {
  SignPolicy();
  network->SetNextRewardedResult("skipped");
  AskForVideo();
  Frame();
  EXPECT_EQ(heard.back(), "skipped");
  EXPECT_EQ(heard[heard.size() - 2], "OnAdClosed rewarded");

  const size_t from = heard.size();
  network->SetNextRewardedResult("failed");
  AskForVideo();
  Frame();
  const std::vector<std::string> expected{"show rewarded", "OnAdFailedToLoad rewarded"};
  EXPECT_EQ(HeardAfter(from), expected);
  EXPECT_TRUE(HasLog("Ads Failed"));
}

// The listener is called directly with the interstitial's identifier. The result is Finished,
// which would give a reward if the identifier were not compared.
TEST_F(NetworkAdsTest, TheRewardedPlacementIgnoresResultsOfOtherPlacements) {
  SignPolicy();
  const size_t from = heard.size();
  rewarded->OnAdsDidFinish(network->interstitialPlacementId, sdk::ShowResult::Finished);
  EXPECT_TRUE(HeardAfter(from).empty());
}

// The error names no placement, so the rewarded one takes it as its own failure. The message is
// joined directly to the logged prefix and brings its own colon.
TEST_F(NetworkAdsTest, AnyNetworkErrorCountsAgainstTheRewardedPlacement) {
  SignPolicy();
  rewarded->OnAdsDidError(": no fill");
  EXPECT_EQ(heard.back(), "OnAdFailedToLoad rewarded");
  EXPECT_TRUE(HasLog("Ads OnAdsDidError: no fill"));
}

// The position is taken after the first end, so only the second one's show is compared. The frame
// after it lets the network finish the interstitial, and that must add no line.
TEST_F(NetworkAdsTest, TheInterstitialShowsOnTheSecondGameEnd) {
  SignPolicy();
  auto& bools = GameEventsSystem<GameModeEvent, bool>::Instance();
  bools.Raise(GameModeEvent::GameEnded, true);
  Frame();
  const size_t from = heard.size();
  bools.Raise(GameModeEvent::GameEnded, true);
  EXPECT_EQ(HeardAfter(from), std::vector<std::string>{"show interstitial"});
  Frame();
  // Its end is nobody's business but the network's.
  EXPECT_EQ(HeardAfter(from), std::vector<std::string>{"show interstitial"});
}

// The casts give the type that the channel carries, so the text must come from the object behind a
// base pointer. A null pointer has to print as well.
TEST_F(NetworkAdsTest, PlacementsPrintTheirKindInTraces) {
  EXPECT_EQ(BusPayloadText(static_cast<AdsProvider*>(banner)), "banner");
  EXPECT_EQ(BusPayloadText(static_cast<AdsProvider*>(interstitial)), "interstitial");
  EXPECT_EQ(BusPayloadText(static_cast<AdsProvider*>(rewarded)), "rewarded");
  EXPECT_EQ(BusPayloadText(static_cast<AdsProvider*>(nullptr)), "null");
  EXPECT_STREQ(BusPayloadTypeName<AdsProvider*>::value, "AdsProvider");
}

// The network is removed after the scene has started but before signing. The toast is still the
// last line after a further second, so no banner appears later and the request was answered at
// once.
TEST_F(NetworkAdsTest, WithoutANetworkNothingIsReadyAndTheGamePlaysOn) {
  sdk::Platform::SetAds(nullptr);
  SignPolicy();
  EXPECT_FALSE(ads->CanShowRewardedVideo());
  AskForVideo();
  Advance(1.0f);
  EXPECT_EQ(heard.back(), "toast Sorry, no video available at this moment");
}

}  // namespace
}  // namespace contrail::test
