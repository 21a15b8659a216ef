// SPDX-License-Identifier: MIT
#pragma once
/// Hands out the three advert placements over the advertising network.

namespace contrail {

class AdsProvider;

class IAdsHolder {
 public:
  virtual ~IAdsHolder() = default;
  virtual void Init() = 0;
  virtual AdsProvider* GetRewarded() = 0;
  virtual AdsProvider* GetInterstitial() = 0;
  virtual AdsProvider* GetBanner() = 0;
};

}  // namespace contrail
