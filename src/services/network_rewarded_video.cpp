// SPDX-License-Identifier: MIT
#include "services/network_rewarded_video.h"

#include "core/game_events_system.h"
#include "engine/log.h"

namespace contrail {

// Passes readiness and show requests to the shared AdsProvider helpers and turns the network's
// callbacks into AdsEvent reports. Init registers the object as a listener; results then come in
// through OnAdsDidFinish and errors through OnAdsDidError.
void NetworkRewardedVideo::Init(const std::string& id) {
  AdsProvider::Init(id);
  registration_.Register(*this);
}

bool NetworkRewardedVideo::IsReady() { return NetworkIsReady(); }

bool NetworkRewardedVideo::Show(bool) { return ShowOnNetwork(); }

void NetworkRewardedVideo::OnAdsReady(const std::string&) {}

void NetworkRewardedVideo::OnAdsDidError(const std::string& message) {
  engine::LogInfo("Ads OnAdsDidError" + message);
  Report(AdsEvent::OnAdFailedToLoad);
}

void NetworkRewardedVideo::OnAdsDidStart(const std::string&) {}

void NetworkRewardedVideo::OnAdsDidFinish(const std::string& placementId, sdk::ShowResult showResult) {
  if (placementId != adId) return;
  switch (showResult) {
    case sdk::ShowResult::Failed:
      engine::LogInfo("Ads Failed");
      Report(AdsEvent::OnAdFailedToLoad);
      break;
    case sdk::ShowResult::Skipped:
      Report(AdsEvent::OnAdClosed);
      break;
    case sdk::ShowResult::Finished:
      // A finished video gives two reports, the reward and then the close, while a skipped one
      // gives the close alone, so a close by itself does not prove a reward.
      Report(AdsEvent::OnAdRewarded);
      Report(AdsEvent::OnAdClosed);
      engine::LogInfo("Ads OnAdRewarded");
      break;
  }
}

}  // namespace contrail
