// SPDX-License-Identifier: MIT
#pragma once
/// One advert placement (banner, interstitial or rewarded video); the base
/// shows nothing and is never ready, the network placements override it.

#include <string>

#include "core/ads_event.h"
#include "core/bus_catalogue.h"
#include "core/bus_payload.h"
#include "engine/behaviour.h"

namespace contrail {

/// What a network that reports through events hands its handlers.
struct AdEventArgs {
  std::string Message;
};

class AdsProvider : public engine::Behaviour {
 public:
  /// Turns on the diagnostic lines of the event handlers.
  bool IsDebugEnabled() const { return isDebugEnabled; }
  void SetIsDebugEnabled(bool value) { isDebugEnabled = value; }

  virtual void Init(const std::string& id) { adId = id; }
  virtual void Init() {}
  virtual void RequestAds() {}
  /// Returns whether a show was started; `show` is ignored, callers pass true.
  virtual bool Show(bool show) {
    (void)show;
    return false;
  }
  virtual void Destroy() {}
  virtual bool IsReady() { return false; }

  /// "banner", "interstitial" or "rewarded" for the network placements; what
  /// traces print for this placement.
  virtual const char* PlacementName() const { return ""; }
  const std::string& AdId() const { return adId; }

 protected:
  // Handlers in the shape of SDK event callbacks, for a network that reports
  // through events; each raises its news on the bus with this placement.
  virtual void HandleOnAdLoaded(const void* sender, const AdEventArgs& args);
  virtual void HandleOnAdFailedToLoad(const void* sender, const AdEventArgs& args);
  virtual void HandleOnAdOpened(const void* sender, const AdEventArgs& args);
  virtual void HandleOnAdClosed(const void* sender, const AdEventArgs& args);
  virtual void HandleOnAdLeftApplication(const void* sender, const AdEventArgs& args);

  /// For the network placements: whether the installed network has this
  /// placement ready, and showing it when it has.
  bool NetworkIsReady() const;
  bool ShowOnNetwork();
  /// Raises `event` with this placement on the ads channel.
  void Report(BusEvent<AdsEvent, AdsProvider*> event);

  std::string adId;

 private:
  bool isDebugEnabled = false;

  ENGINE_COMPONENT(AdsProvider)
};

/// The placement's kind for traces ("banner", "interstitial", "rewarded"), the
/// object's name for another placement, or "null".
std::string BusPayloadText(AdsProvider* const& provider);

template <>
struct BusPayloadTypeName<AdsProvider*> {
  static constexpr const char* value = "AdsProvider";
};

}  // namespace contrail
