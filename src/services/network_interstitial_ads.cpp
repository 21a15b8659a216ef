// SPDX-License-Identifier: MIT
#include "services/network_interstitial_ads.h"

namespace contrail {

// Hands readiness and show requests to the shared AdsProvider helpers and registers itself as a
// listener in Init, though its four callbacks are empty.
void NetworkInterstitialAds::Init(const std::string& id) {
  AdsProvider::Init(id);
  registration_.Register(*this);
}

bool NetworkInterstitialAds::IsReady() { return NetworkIsReady(); }

// The flag is ignored: Show(false) requests the ad just as Show(true) does.
bool NetworkInterstitialAds::Show(bool) { return ShowOnNetwork(); }

void NetworkInterstitialAds::OnAdsReady(const std::string&) {}
void NetworkInterstitialAds::OnAdsDidError(const std::string&) {}
void NetworkInterstitialAds::OnAdsDidStart(const std::string&) {}
void NetworkInterstitialAds::OnAdsDidFinish(const std::string&, sdk::ShowResult) {}

}  // namespace contrail
