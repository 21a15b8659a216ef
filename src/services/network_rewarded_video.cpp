#include "services/network_rewarded_video.h"

#include "core/game_events_system.h"
#include "engine/log.h"

namespace contrail {

namespace {
void Report(AdsEvent event, AdsProvider* provider) {
  GameEventsSystem<AdsEvent, AdsProvider*>::Instance().Raise(event, provider);
}
}  // namespace

void NetworkRewardedVideo::Init(const std::string& id) {
  AdsProvider::Init(id);
  registration_.Register(*this);
}

bool NetworkRewardedVideo::IsReady() {
  sdk::AdNetwork* network = sdk::Platform::Ads();
  return network && network->IsReady(adId);
}

bool NetworkRewardedVideo::Show(bool) {
  if (!IsReady()) return false;
  sdk::Platform::Ads()->Show(adId);
  return true;
}

void NetworkRewardedVideo::OnAdsReady(const std::string&) {}

void NetworkRewardedVideo::OnAdsDidError(const std::string& message) {
  engine::LogInfo("Ads OnAdsDidError" + message);
  Report(AdsEvent::OnAdFailedToLoad, this);
}

void NetworkRewardedVideo::OnAdsDidStart(const std::string&) {}

void NetworkRewardedVideo::OnAdsDidFinish(const std::string& placementId, sdk::ShowResult showResult) {
  if (placementId != adId) return;
  switch (showResult) {
    case sdk::ShowResult::Failed:
      engine::LogInfo("Ads Failed");
      Report(AdsEvent::OnAdFailedToLoad, this);
      break;
    case sdk::ShowResult::Skipped:
      Report(AdsEvent::OnAdClosed, this);
      break;
    case sdk::ShowResult::Finished:
      Report(AdsEvent::OnAdRewarded, this);
      Report(AdsEvent::OnAdClosed, this);
      engine::LogInfo("Ads OnAdRewarded");
      break;
  }
}

}  // namespace contrail
