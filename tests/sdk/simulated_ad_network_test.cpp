// SPDX-License-Identifier: MIT
#include "sdk/simulated_ad_network.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/button.h"
#include "engine/rect_transform.h"
#include "engine/text.h"
#include "support/scene_fixture.h"

namespace contrail::test {
namespace {

/// Writes down every callback as one line of text.
struct RecordingListener : sdk::AdListener {
  // Kept in the order of the calls, so a test can compare sequences as well as counts.
  std::vector<std::string> heard;
  void OnAdsReady(const std::string& id) override { heard.push_back("ready " + id); }
  // The message is dropped, so an expectation does not depend on its wording.
  void OnAdsDidError(const std::string&) override { heard.push_back("error"); }
  void OnAdsDidStart(const std::string& id) override { heard.push_back("start " + id); }
  void OnAdsDidFinish(const std::string& id, sdk::ShowResult r) override {
    // Indexed by the numeric value of ShowResult, so the names must stay in the enum's order,
    // starting from 0, and a new enum value needs a name here too.
    const char* names[] = {"failed", "skipped", "finished"};
    heard.push_back("finish " + id + " " + names[static_cast<int>(r)]);
  }
  // Picks out the finish lines, so that tests can compare results without also listing the ready
  // and start callbacks that come in between.
  std::vector<std::string> Finishes() const {
    std::vector<std::string> out;
    // With a start position of 0, rfind can match only at the beginning of the string, which makes
    // it a prefix test.
    for (auto& h : heard)
      if (h.rfind("finish", 0) == 0) out.push_back(h);
    return out;
  }
};

// Puts a network into the scene with two recording listeners and a handler on onShow, then lets
// one frame pass. Initialize is left to the tests, because some of them must set a load delay or
// switch a placement off before it.
class SimulatedAdNetworkTest : public SceneFixture {
 protected:
  SimulatedAdNetworkTest() {
    network = &Make("Ads").AddComponent<sdk::SimulatedAdNetwork>();
    network->AddListener(first);
    network->AddListener(second);
    // onShow reports the short name of a placement, such as "rewarded", while the listeners hear
    // its ID, such as "rewardedVideo". The two records are therefore compared with different
    // strings.
    network->onShow.Add(engine::Delegate<const std::string&>::From<&SimulatedAdNetworkTest::Shown>(this));
    Frame();
  }
  void Shown(const std::string& placement) { shows.push_back(placement); }

  sdk::SimulatedAdNetwork* network = nullptr;
  RecordingListener first, second;
  std::vector<std::string> shows;
};

// No load delay is set, so the three placements are ready as soon as Initialize returns, without a
// frame in between. An ID the network does not know is not ready even then.
TEST_F(SimulatedAdNetworkTest, NothingIsReadyBeforeInitialisation) {
  EXPECT_FALSE(network->IsReady(network->rewardedPlacementId));
  network->Initialize("game", true);
  EXPECT_TRUE(network->IsReady(network->rewardedPlacementId));
  EXPECT_TRUE(network->IsReady(network->interstitialPlacementId));
  EXPECT_TRUE(network->IsReady(network->bannerPlacementId));
  EXPECT_FALSE(network->IsReady("unknown"));
}

TEST_F(SimulatedAdNetworkTest, PlacementsBecomeReadyAfterTheLoadDelay) {
  network->SetLoadDelay(1.5f);
  network->Initialize("game", true);
  // 1.4 seconds fall short of the 1.5 second delay, and the further 0.2 bring the total to 1.6.
  // Staying 0.1 away on both sides keeps the test clear of rounding in the summed frame times.
  Advance(1.4f);
  EXPECT_FALSE(network->IsReady(network->rewardedPlacementId));
  Advance(0.2f);
  EXPECT_TRUE(network->IsReady(network->rewardedPlacementId));
}

// Show brings the overlay up at once but delivers the result from a later frame, so the caller is
// not called back from inside its own call. With no video length set, that is the very next frame.
TEST_F(SimulatedAdNetworkTest, AShownVideoEndsOnTheNextFrameForEveryListener) {
  network->Initialize("game", true);
  network->Show(network->rewardedPlacementId);
  EXPECT_TRUE(network->IsShowing());
  // A placement being shown counts as used up: it is not ready again until its advert has ended.
  EXPECT_FALSE(network->IsReady(network->rewardedPlacementId));
  EXPECT_TRUE(network->AdvertOverlay()->ActiveSelf());
  EXPECT_TRUE(first.Finishes().empty());

  Frame();
  const std::vector<std::string> expected{"finish rewardedVideo finished"};
  EXPECT_EQ(first.Finishes(), expected);
  EXPECT_EQ(second.Finishes(), expected);
  EXPECT_FALSE(network->IsShowing());
  EXPECT_FALSE(network->AdvertOverlay()->ActiveSelf());
  // Loaded again once it is over.
  EXPECT_TRUE(network->IsReady(network->rewardedPlacementId));
  EXPECT_EQ(shows, std::vector<std::string>{"rewarded"});
}

TEST_F(SimulatedAdNetworkTest, TheScriptedResultAppliesToTheNextRewardedVideoOnly) {
  network->Initialize("game", true);
  // The result waits inside the network until a rewarded video takes it. The second rewarded video
  // therefore falls back to "finished".
  network->SetNextRewardedResult("skipped");
  network->Show(network->interstitialPlacementId);  // an interstitial does not use it up
  Frame();
  network->Show(network->rewardedPlacementId);
  Frame();
  network->Show(network->rewardedPlacementId);
  Frame();
  // "video" is the ID of the interstitial. Its "finished" shows that the waiting "skipped" was not
  // applied to it.
  const std::vector<std::string> expected{"finish video finished", "finish rewardedVideo skipped",
                                          "finish rewardedVideo finished"};
  EXPECT_EQ(first.Finishes(), expected);
}

TEST_F(SimulatedAdNetworkTest, TheSkipControlEndsTheAdvertAsSkipped) {
  // Long enough that the advert is still running when the skip control is clicked; without a
  // length it would end on the next frame.
  network->SetVideoLength(5.0f);
  network->Initialize("game", true);
  network->Show(network->rewardedPlacementId);
  Advance(1.0f);
  auto* countdown =
      network->AdvertOverlay()->FindChild("TestAdvertCountdownLabel")->GetComponent<engine::Text>();
  // One of the five seconds has passed, so 5 - 1 = 4 remain on the label.
  EXPECT_EQ(countdown->text, "4");
  EXPECT_TRUE(first.Finishes().empty());

  // About four seconds are left at this point, so a finish within the next frame can come only
  // from the click and not from the advert running out.
  ASSERT_EQ(engine::ClickButton(Scene(), "TestAdvertSkipButton"), engine::ClickResult::Clicked);
  Frame();
  EXPECT_EQ(first.Finishes(), std::vector<std::string>{"finish rewardedVideo skipped"});
}

// A refused show is reported in the same way as a shown one, through OnAdsDidFinish on a later
// frame, so callers have one path to wait on. No advert counts as showing meanwhile.
TEST_F(SimulatedAdNetworkTest, ShowingWhatIsNotReadyFailsOnALaterFrame) {
  network->Initialize("game", true);
  // SetReady takes the short name, whereas Show and IsReady take the placement ID.
  network->SetReady("rewarded", false);
  network->Show(network->rewardedPlacementId);
  EXPECT_FALSE(network->IsShowing());
  EXPECT_TRUE(first.Finishes().empty());
  Frame();
  EXPECT_EQ(first.Finishes(), std::vector<std::string>{"finish rewardedVideo failed"});
}

TEST_F(SimulatedAdNetworkTest, APlacementSwitchedOffStaysOffUntilSwitchedOn) {
  // Switched off before Initialize, to show that loading does not override the switch. The other
  // placement becomes ready as usual.
  network->SetReady("interstitial", false);
  network->Initialize("game", true);
  Advance(2.0f);
  EXPECT_FALSE(network->IsReady(network->interstitialPlacementId));
  EXPECT_TRUE(network->IsReady(network->rewardedPlacementId));
  network->SetReady("interstitial", true);
  EXPECT_TRUE(network->IsReady(network->interstitialPlacementId));
}

TEST_F(SimulatedAdNetworkTest, TheBannerIsAStripAtTheBottomAdvertisingTheStore) {
  network->Initialize("game", true);
  network->ShowBanner(network->bannerPlacementId);
  ASSERT_TRUE(network->IsBannerShown());
  engine::SceneObject* strip = network->BannerOverlay()->FindChild("TestBanner");
  ASSERT_NE(strip, nullptr);
  auto* rect = strip->GetComponent<engine::RectTransform>();
  // An anchor at y = 0 with a pivot at y = 0 ties the strip's lower edge to the bottom of its
  // parent, so its height of kBannerHeight extends upwards.
  EXPECT_EQ(rect->anchorMin.y, 0.0f);
  EXPECT_EQ(rect->pivot, engine::Vec2(0.5f, 0.0f));
  EXPECT_EQ(rect->sizeDelta.y, sdk::SimulatedAdNetwork::kBannerHeight);
  EXPECT_EQ(network->BannerOverlay()->FindChild("TestBannerLabel")->GetComponent<engine::Text>()->text,
            "New planes in the Store");
  EXPECT_EQ(shows, std::vector<std::string>{"banner"});
}

TEST_F(SimulatedAdNetworkTest, AHiddenBannerStaysDownUntilAskedForAgain) {
  network->SetLoadDelay(1.0f);
  network->Initialize("game", true);
  // Asked for while it loads, then hidden: loading it must not bring it up.
  network->ShowBanner(network->bannerPlacementId);
  network->HideBanner();
  Advance(1.5f);
  EXPECT_FALSE(network->IsBannerShown());
  // The overlay object is made when a banner first comes up, so here there is none at all. After
  // the later HideBanner it exists but is inactive, and the next ShowBanner activates it again.
  EXPECT_EQ(network->BannerOverlay(), nullptr);

  network->ShowBanner(network->bannerPlacementId);
  ASSERT_TRUE(network->IsBannerShown());
  network->HideBanner();
  EXPECT_FALSE(network->IsBannerShown());
  EXPECT_FALSE(network->BannerOverlay()->ActiveSelf());
  network->ShowBanner(network->bannerPlacementId);
  EXPECT_TRUE(network->BannerOverlay()->ActiveSelf());
}

// The listener that stays is checked too, so a delivery that failed altogether could not pass for
// a successful removal.
TEST_F(SimulatedAdNetworkTest, ARemovedListenerHearsNothingMore) {
  network->Initialize("game", true);
  network->RemoveListener(second);
  network->Show(network->rewardedPlacementId);
  Frame();
  EXPECT_EQ(first.Finishes().size(), 1u);
  EXPECT_TRUE(second.Finishes().empty());
}

/// Takes another listener out, or puts one in, when it hears a finish.
struct MeddlingListener : RecordingListener {
  sdk::SimulatedAdNetwork* network = nullptr;
  sdk::AdListener* removes = nullptr;
  sdk::AdListener* adds = nullptr;
  void OnAdsDidFinish(const std::string& id, sdk::ShowResult r) override {
    // Records before changing the list, so the meddler's own finish is noted whatever the change
    // does.
    RecordingListener::OnAdsDidFinish(id, r);
    if (removes) network->RemoveListener(*removes);
    if (adds) network->AddListener(*adds);
    // Acts once: without this, the second advert in the test would add the late listener again.
    removes = adds = nullptr;
  }
};

TEST_F(SimulatedAdNetworkTest, ListenersTakenOutOrPutInWhileOneIsToldAreLeftOutOfThatDelivery) {
  // Listeners are told in the order they were added. Both are taken out so that the meddler can go
  // in ahead of `first`, and so removes it while its turn is still to come.
  network->RemoveListener(second);
  network->RemoveListener(first);
  MeddlingListener meddler;
  RecordingListener late;
  meddler.network = network;
  meddler.removes = &first;
  meddler.adds = &late;
  network->AddListener(meddler);
  network->AddListener(first);
  network->Initialize("game", true);
  Frame();

  network->Show(network->rewardedPlacementId);
  Frame();
  EXPECT_EQ(meddler.Finishes().size(), 1u);
  EXPECT_TRUE(first.Finishes().empty()) << "taken out before its turn";
  EXPECT_TRUE(late.Finishes().empty()) << "put in during the delivery";

  // The second advert shows when the changes take hold: the late listener hears this one alone,
  // and the removed one still hears nothing.
  network->Show(network->rewardedPlacementId);
  Frame();
  EXPECT_EQ(meddler.Finishes().size(), 2u);
  EXPECT_EQ(late.Finishes().size(), 1u);
  EXPECT_TRUE(first.Finishes().empty());
}

}  // namespace
}  // namespace contrail::test
