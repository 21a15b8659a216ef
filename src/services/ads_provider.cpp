#include "services/ads_provider.h"

#include "core/game_events_system.h"
#include "engine/log.h"
#include "engine/scene_object.h"

namespace contrail {

namespace {
void Report(AdsEvent event, AdsProvider* provider) {
  GameEventsSystem<AdsEvent, AdsProvider*>::Instance().Raise(event, provider);
}
}  // namespace

std::string BusPayloadText(AdsProvider* const& provider) {
  if (!provider) return "null";
  const char* name = provider->PlacementName();
  if (name && name[0] != '\0') return name;
  return provider->ObjectPtr() ? provider->Object().Name() : std::string("?");
}

void AdsProvider::HandleOnAdLoaded(const void*, const AdEventArgs&) {
  if (IsDebugEnabled()) engine::LogInfo("HandleAdLoaded event received");
  Report(AdsEvent::OnAdLoaded, this);
}

void AdsProvider::HandleOnAdFailedToLoad(const void*, const AdEventArgs& args) {
  if (IsDebugEnabled()) engine::LogInfo("HandleFailedToReceiveAd event received with message: " + args.Message);
  Report(AdsEvent::OnAdFailedToLoad, this);
}

void AdsProvider::HandleOnAdOpened(const void*, const AdEventArgs&) {
  if (IsDebugEnabled()) engine::LogInfo("HandleAdOpened event received");
  Report(AdsEvent::OnAdOpening, this);
}

void AdsProvider::HandleOnAdClosed(const void*, const AdEventArgs&) {
  if (IsDebugEnabled()) engine::LogInfo("HandleAdClosed event received");
  if (!IsReady()) RequestAds();
  Report(AdsEvent::OnAdClosed, this);
}

void AdsProvider::HandleOnAdLeftApplication(const void*, const AdEventArgs&) {
  if (IsDebugEnabled()) engine::LogInfo("HandleAdLeftApplication event received");
  Report(AdsEvent::OnAdLeavingApplication, this);
}

}  // namespace contrail
