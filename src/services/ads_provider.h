#pragma once
/// One advert placement (banner, interstitial or rewarded video); the base
/// shows nothing and is never ready, the network placements override it.

#include <string>

#include "engine/behaviour.h"

namespace contrail {

class AdsProvider : public engine::Behaviour {
 public:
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

 protected:
  std::string adId;

 private:
  bool isDebugEnabled = false;

  ENGINE_COMPONENT(AdsProvider)
};

}  // namespace contrail
