// SPDX-License-Identifier: MIT
#pragma once
/// What an advert placement reports about its adverts.

#include <cstdint>

#include "core/enum_traits.h"

namespace contrail {

enum class AdsEvent : int32_t {
  OnAdLoaded = 0,
  OnAdFailedToLoad = 1,
  OnAdOpening = 2,
  OnAdStarted = 3,
  OnAdRewarded = 4,
  OnAdClosed = 5,
  OnAdLeavingApplication = 6,
  BannerHeightCalculated = 7,
};

/// The member's name as declared; empty for a number that is no member.
constexpr const char* ToString(AdsEvent value) {
  switch (value) {
    case AdsEvent::OnAdLoaded:
      return "OnAdLoaded";
    case AdsEvent::OnAdFailedToLoad:
      return "OnAdFailedToLoad";
    case AdsEvent::OnAdOpening:
      return "OnAdOpening";
    case AdsEvent::OnAdStarted:
      return "OnAdStarted";
    case AdsEvent::OnAdRewarded:
      return "OnAdRewarded";
    case AdsEvent::OnAdClosed:
      return "OnAdClosed";
    case AdsEvent::OnAdLeavingApplication:
      return "OnAdLeavingApplication";
    case AdsEvent::BannerHeightCalculated:
      return "BannerHeightCalculated";
  }
  return "";
}

template <>
struct EnumTraits<AdsEvent> {
  static constexpr const char* Name() { return "AdsEvent"; }
  static constexpr int32_t Count() { return 8; }
};

}  // namespace contrail
