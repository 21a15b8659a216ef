// SPDX-License-Identifier: MIT
#pragma once
/// The interstitial placement over the ad network: ready when the network
/// says so, shown full screen on request; it does not react to the results.

#include <string>

#include "sdk/ad_network.h"
#include "services/ad_listener_registration.h"
#include "services/ads_provider.h"

namespace contrail {

class NetworkInterstitialAds : public AdsProvider, public sdk::AdListener {
 public:
  void Init(const std::string& id) override;
  using AdsProvider::Init;
  bool Show(bool show) override;
  bool IsReady() override;
  const char* PlacementName() const override { return "interstitial"; }

  void OnAdsReady(const std::string& placementId) override;
  void OnAdsDidError(const std::string& message) override;
  void OnAdsDidStart(const std::string& placementId) override;
  void OnAdsDidFinish(const std::string& placementId, sdk::ShowResult showResult) override;

 private:
  AdListenerRegistration registration_;

  ENGINE_COMPONENT(NetworkInterstitialAds)
};

}  // namespace contrail
