// SPDX-License-Identifier: MIT
#pragma once
/// The advert policy: initialises the placements once the policy is accepted,
/// shows an interstitial every few ended games, and turns the result of a
/// rewarded video into the caller's completion or skip callback.

#include <cstdint>

#include "engine/behaviour.h"
#include "engine/delegate.h"
#include "engine/reference_visitor.h"

namespace contrail {

class AdsProvider;
class IAdsHolder;

class AdsController : public engine::Behaviour {
 public:
  using Callback = engine::Delegate<>;

  AdsProvider* bannerAds = nullptr;
  AdsProvider* interstitialAds = nullptr;
  AdsProvider* rewardedAds = nullptr;
  /// Found on the own object at creation.
  IAdsHolder* adsHolder = nullptr;
  /// An interstitial is due on every counted game end that is a multiple of this.
  int32_t showInterstitialAfterGameOverPeriod = 2;

  /// Exactly one of the two callbacks runs when the video closes; neither runs
  /// when it fails without closing.
  void ShowRewardedVideo(const Callback& onCompletedCallback, const Callback& onSkippedCallback);
  void ShowRewarded();
  bool CanShowRewardedVideo() const;
  void ShowBanner();

  void VisitReferences(engine::ReferenceVisitor& v) override {
    v(bannerAds);
    v(interstitialAds);
    v(rewardedAds);
    v(callbackCompletedRewardedVideo);
    v(callbackSkippedVideo);
  }

 protected:
  void OnCreate() override;

 private:
  void OnPolicySigned(bool signed_);
  void OnGameEnded(bool);
  void InitAds();
  void LoadAllAds();
  bool CanShowInterstitial() const;
  void OnReward(AdsProvider* provider);
  void OnAdClosed(AdsProvider* provider);
  void RaiseRewardedComplited();
  void Nothing() {}

  Callback callbackCompletedRewardedVideo;
  Callback callbackSkippedVideo;
  bool didObtainReward = false;
  int32_t currentGameNumber = 0;

  ENGINE_COMPONENT(AdsController)
};

}  // namespace contrail
