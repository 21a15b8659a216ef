#include "services/network_interstitial_ads.h"

namespace contrail {

void NetworkInterstitialAds::Init(const std::string& id) {
  AdsProvider::Init(id);
  registration_.Register(*this);
}

bool NetworkInterstitialAds::IsReady() {
  sdk::AdNetwork* network = sdk::Platform::Ads();
  return network && network->IsReady(adId);
}

bool NetworkInterstitialAds::Show(bool) {
  if (!IsReady()) return false;
  sdk::Platform::Ads()->Show(adId);
  return true;
}

void NetworkInterstitialAds::OnAdsReady(const std::string&) {}
void NetworkInterstitialAds::OnAdsDidError(const std::string&) {}
void NetworkInterstitialAds::OnAdsDidStart(const std::string&) {}
void NetworkInterstitialAds::OnAdsDidFinish(const std::string&, sdk::ShowResult) {}

}  // namespace contrail
