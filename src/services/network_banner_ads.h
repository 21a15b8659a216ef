// SPDX-License-Identifier: MIT
#pragma once
/// The banner placement over the ad network: once initialised it polls the
/// network until the banner is ready, then announces its height and shows it
/// at the bottom centre. It is never hidden.

#include <string>

#include "engine/routine.h"
#include "services/ads_provider.h"

namespace contrail {

class NetworkBannerAds : public AdsProvider {
 public:
  /// Height of the banner in the interface's layout units.
  static constexpr float kBannerHeight = 90.0f;

  void Init(const std::string& id) override;
  using AdsProvider::Init;
  const char* PlacementName() const override { return "banner"; }

 private:
  engine::Routine ShowBannerWhenReady();

  engine::RoutineId routine_ = 0;

  ENGINE_COMPONENT(NetworkBannerAds)
};

}  // namespace contrail
