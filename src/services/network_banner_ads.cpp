// SPDX-License-Identifier: MIT
#include "services/network_banner_ads.h"

#include "core/game_events_system.h"
#include "sdk/ad_network.h"
#include "sdk/platform.h"

namespace contrail {

// Starts a routine that asks every half second whether the network is ready, then announces the
// banner height and shows the banner. A missing network only skips the positioning here; the
// routine is started either way.
void NetworkBannerAds::Init(const std::string& id) {
  AdsProvider::Init(id);
  // A second initialisation must not leave two routines showing the banner.
  if (routine_ != 0) StopRoutine(routine_);
  routine_ = StartRoutine(ShowBannerWhenReady());
  if (sdk::AdNetwork* network = sdk::Platform::Ads())
    network->SetBannerPosition(sdk::BannerPosition::BottomCenter);
}

engine::Routine NetworkBannerAds::ShowBannerWhenReady() {
  for (;;) {
    if (NetworkIsReady()) {
      // Goes out ahead of ShowBanner and carries the fixed constant, not a measured height.
      GameEventsSystem<AdsEvent, float>::Instance().Raise(AdsEvent::BannerHeightCalculated, kBannerHeight);
      sdk::Platform::Ads()->ShowBanner(adId);
      routine_ = 0;
      co_return;
    }
    co_await engine::WaitSeconds{0.5f};
  }
}

}  // namespace contrail
