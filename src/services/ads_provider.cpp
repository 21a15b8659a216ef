// SPDX-License-Identifier: MIT
#include "services/ads_provider.h"

#include "core/game_events_system.h"
#include "engine/log.h"
#include "engine/scene_object.h"
#include "sdk/ad_network.h"
#include "sdk/platform.h"

namespace contrail {

// Carries a placement's news to the bus and its requests to the installed ad network. The handlers
// all end in Report, which adds this placement as the payload so that listeners can tell whose
// news it is. In the other direction, NetworkIsReady and ShowOnNetwork look the network up on each
// call and pass it adId, which Init must have set.
void AdsProvider::Report(BusEvent<AdsEvent, AdsProvider*> event) {
  GameEventsSystem<AdsEvent, AdsProvider*>::Instance().Raise(event, this);
}

bool AdsProvider::NetworkIsReady() const {
  sdk::AdNetwork* network = sdk::Platform::Ads();
  return network && network->IsReady(adId);
}

bool AdsProvider::ShowOnNetwork() {
  // Also proves that a network is installed, which the next call relies on.
  if (!NetworkIsReady()) return false;
  sdk::Platform::Ads()->Show(adId);
  return true;
}

std::string BusPayloadText(AdsProvider* const& provider) {
  if (!provider) return "null";
  const char* name = provider->PlacementName();
  if (name && name[0] != '\0') return name;
  return provider->ObjectPtr() ? provider->Object().Name() : std::string("?");
}

void AdsProvider::HandleOnAdLoaded(const void*, const AdEventArgs&) {
  if (IsDebugEnabled()) engine::LogInfo("HandleAdLoaded event received");
  Report(AdsEvent::OnAdLoaded);
}

void AdsProvider::HandleOnAdFailedToLoad(const void*, const AdEventArgs& args) {
  if (IsDebugEnabled())
    engine::LogInfo("HandleFailedToReceiveAd event received with message: " + args.Message);
  Report(AdsEvent::OnAdFailedToLoad);
}

void AdsProvider::HandleOnAdOpened(const void*, const AdEventArgs&) {
  if (IsDebugEnabled()) engine::LogInfo("HandleAdOpened event received");
  Report(AdsEvent::OnAdOpening);
}

void AdsProvider::HandleOnAdClosed(const void*, const AdEventArgs&) {
  if (IsDebugEnabled()) engine::LogInfo("HandleAdClosed event received");
  // The next advert is requested before the close is reported, so listeners run with that request
  // already made.
  if (!IsReady()) RequestAds();
  Report(AdsEvent::OnAdClosed);
}

void AdsProvider::HandleOnAdLeftApplication(const void*, const AdEventArgs&) {
  if (IsDebugEnabled()) engine::LogInfo("HandleAdLeftApplication event received");
  Report(AdsEvent::OnAdLeavingApplication);
}

}  // namespace contrail
