// SPDX-License-Identifier: MIT
#pragma once
/// The rewarded-video placement over the ad network: shown full screen on
/// request, and the network's result for its own placement id turned into
/// rewarded, closed or failed news on the bus.

#include <string>

#include "sdk/ad_network.h"
#include "services/ad_listener_registration.h"
#include "services/ads_provider.h"

namespace contrail {

class NetworkRewardedVideo : public AdsProvider, public sdk::AdListener {
 public:
  void Init(const std::string& id) override;
  using AdsProvider::Init;
  bool Show(bool show) override;
  bool IsReady() override;
  const char* PlacementName() const override { return "rewarded"; }

  void OnAdsReady(const std::string& placementId) override;
  /// Any error counts against this placement, whichever placement it concerns.
  void OnAdsDidError(const std::string& message) override;
  void OnAdsDidStart(const std::string& placementId) override;
  /// Results of other placements are ignored.
  void OnAdsDidFinish(const std::string& placementId, sdk::ShowResult showResult) override;

 private:
  AdListenerRegistration registration_;

  ENGINE_COMPONENT(NetworkRewardedVideo)
};

}  // namespace contrail
