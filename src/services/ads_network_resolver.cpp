// SPDX-License-Identifier: MIT
#include "services/ads_network_resolver.h"

#include "engine/log.h"
#include "engine/scene_object.h"
#include "sdk/ad_network.h"
#include "sdk/platform.h"
#include "services/network_banner_ads.h"
#include "services/network_interstitial_ads.h"
#include "services/network_rewarded_video.h"

namespace contrail {

// Prepares the ad network, then finds each placement on the own object and gives it its id.
// Without a network it logs an error, yet the placements are still set up.
void AdsNetworkResolver::Init() {
  if (sdk::AdNetwork* network = sdk::Platform::Ads()) {
    network->Initialize(gameIdAndroid, testMode);
  } else {
    engine::LogError("Ads: no advertising network is installed");
  }
  // A placement the object lacks stays null, and its getter returns that null, so callers such as
  // AdsController must check.
  rewardedVideo = Object().GetComponent<NetworkRewardedVideo>();
  if (rewardedVideo) rewardedVideo->Init(rewardedPlacementId);
  bannerAds = Object().GetComponent<NetworkBannerAds>();
  if (bannerAds) bannerAds->Init(bannerPlacementId);
  videoAds = Object().GetComponent<NetworkInterstitialAds>();
  if (videoAds) videoAds->Init(videoPlacementId);
}

AdsProvider* AdsNetworkResolver::GetRewarded() { return rewardedVideo; }
AdsProvider* AdsNetworkResolver::GetInterstitial() { return videoAds; }
AdsProvider* AdsNetworkResolver::GetBanner() { return bannerAds; }

}  // namespace contrail
