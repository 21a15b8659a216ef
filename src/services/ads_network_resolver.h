// SPDX-License-Identifier: MIT
#pragma once
/// Hands out the three network placements found on its own object, and
/// initialises the ad network and each placement with its designer-set id.

#include <string>

#include "engine/behaviour.h"
#include "engine/reference_visitor.h"
#include "services/i_ads_holder.h"

namespace contrail {

class NetworkRewardedVideo;
class NetworkBannerAds;
class NetworkInterstitialAds;

class AdsNetworkResolver : public engine::Behaviour, public IAdsHolder {
 public:
  /// Game id for the other phone platform; not read on this one.
  std::string gameIdIos;
  std::string gameIdAndroid;
  bool testMode = true;
  std::string rewardedPlacementId;
  std::string bannerPlacementId;
  std::string videoPlacementId;

  NetworkRewardedVideo* rewardedVideo = nullptr;
  NetworkBannerAds* bannerAds = nullptr;
  NetworkInterstitialAds* videoAds = nullptr;

  void Init() override;
  AdsProvider* GetRewarded() override;
  AdsProvider* GetInterstitial() override;
  AdsProvider* GetBanner() override;

  void VisitReferences(engine::ReferenceVisitor& v) override {
    v(rewardedVideo);
    v(bannerAds);
    v(videoAds);
  }

  ENGINE_COMPONENT(AdsNetworkResolver)
};

}  // namespace contrail
