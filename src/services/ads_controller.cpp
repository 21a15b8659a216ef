// SPDX-License-Identifier: MIT
#include "services/ads_controller.h"

#include <string>

#include "core/ads_event.h"
#include "core/game_events_system.h"
#include "core/game_mode_event.h"
#include "engine/runtime.h"
#include "engine/scene_object.h"
#include "engine/strings.h"
#include "services/ads_provider.h"
#include "services/i_ads_holder.h"

namespace contrail {

namespace {
using AdsChannel = GameEventsSystem<AdsEvent, AdsProvider*>;
}

// Drives the three advert placements from game events. A signed policy leads through InitAds to
// the holder, whose placements are fetched and asked for their first adverts; until then the
// placement pointers may be null, so their users check them. Ended games feed the interstitial
// count. For a rewarded video, ShowRewardedVideo stores the two callbacks, OnReward notes the
// reward, and OnAdClosed picks the callback to run.
void AdsController::OnCreate() {
  adsHolder = Object().GetComponent<IAdsHolder>();
  auto& channel = GameEventsSystem<GameModeEvent, bool>::Instance();
  channel.Subscribe(GameModeEvent::IsPolicySigned,
                    engine::Delegate<bool>::From<&AdsController::OnPolicySigned>(this));
  channel.Subscribe(GameModeEvent::GameEnded,
                    engine::Delegate<bool>::From<&AdsController::OnGameEnded>(this));
}

void AdsController::OnPolicySigned(bool signed_) {
  if (signed_) InitAds();
}

void AdsController::InitAds() {
  if (!adsHolder) return;
  // Init must come before the getters: AdsNetworkResolver, for one, finds its placements there and
  // would hand out whatever its fields held before.
  adsHolder->Init();
  bannerAds = adsHolder->GetBanner();
  interstitialAds = adsHolder->GetInterstitial();
  rewardedAds = adsHolder->GetRewarded();
  LoadAllAds();
}

void AdsController::LoadAllAds() {
  if (bannerAds) bannerAds->RequestAds();
  if (interstitialAds) interstitialAds->RequestAds();
  if (rewardedAds) rewardedAds->RequestAds();
}

bool AdsController::CanShowInterstitial() const { return interstitialAds && interstitialAds->IsReady(); }

bool AdsController::CanShowRewardedVideo() const { return rewardedAds && rewardedAds->IsReady(); }

void AdsController::ShowBanner() {
  if (bannerAds) bannerAds->Show(true);
}

void AdsController::OnGameEnded(bool) {
  if (!CanShowInterstitial()) return;
  // Only games that end with an interstitial ready are counted. With a period of 2, ready at the
  // first, third and fourth game ends, the count reaches 2 at the third game and the advert shows
  // there.
  ++currentGameNumber;
  // A period of 0 never shows (and must not divide by zero).
  if (showInterstitialAfterGameOverPeriod != 0 &&
      currentGameNumber % showInterstitialAfterGameOverPeriod == 0 && interstitialAds)
    interstitialAds->Show(true);
}

void AdsController::ShowRewardedVideo(const Callback& onCompletedCallback,
                                      const Callback& onSkippedCallback) {
  // A reward left over from an earlier video must not complete this one.
  didObtainReward = false;
  auto& channel = AdsChannel::Instance();
  // Unsubscribe first so that each handler stays subscribed once.
  const auto onReward = engine::Delegate<AdsProvider*>::From<&AdsController::OnReward>(this);
  const auto onClosed = engine::Delegate<AdsProvider*>::From<&AdsController::OnAdClosed>(this);
  channel.UnSubscribe(AdsEvent::OnAdRewarded, onReward);
  channel.Subscribe(AdsEvent::OnAdRewarded, onReward);
  channel.UnSubscribe(AdsEvent::OnAdLeavingApplication, onReward);
  channel.Subscribe(AdsEvent::OnAdLeavingApplication, onReward);
  channel.UnSubscribe(AdsEvent::OnAdClosed, onClosed);
  channel.Subscribe(AdsEvent::OnAdClosed, onClosed);
  callbackCompletedRewardedVideo = onCompletedCallback;
  callbackSkippedVideo = onSkippedCallback;
  if (rewardedAds && !rewardedAds->Show(true))
    GameEventsSystem<GameModeEvent, std::string>::Instance().Raise(GameModeEvent::ShowToast,
                                                                   engine::TextOf("toast.no_video"));
}

// For callers without callbacks of their own: completion is announced on the bus as
// RewardedComplited, and a skipped video has no effect.
void AdsController::ShowRewarded() {
  ShowRewardedVideo(Callback::From<&AdsController::RaiseRewardedComplited>(this),
                    Callback::From<&AdsController::Nothing>(this));
}

void AdsController::RaiseRewardedComplited() {
  GameEventsSystem<GameModeEvent, std::string>::Instance().Raise(GameModeEvent::RewardedComplited,
                                                                 std::string());
}

void AdsController::OnReward(AdsProvider* provider) {
  if (provider == rewardedAds) didObtainReward = true;
}

void AdsController::OnAdClosed(AdsProvider* provider) {
  // All placements report on the same channel, so a closing interstitial or banner arrives here
  // too and must not use up the video's callbacks.
  if (provider != rewardedAds) return;
  // Clear the pending pair before running one: the callback may ask for a new video.
  const Callback completed = callbackCompletedRewardedVideo;
  const Callback skipped = callbackSkippedVideo;
  callbackCompletedRewardedVideo = Callback();
  callbackSkippedVideo = Callback();
  // The reward has to be reported before the close; without it the close counts as a skip.
  if (didObtainReward) {
    didObtainReward = false;
    if (completed) completed();
  } else if (skipped) {
    skipped();
  }
}

}  // namespace contrail
