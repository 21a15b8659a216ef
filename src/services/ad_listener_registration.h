// SPDX-License-Identifier: MIT
#pragma once
/// A placement's registration as a listener of the installed ad network: at
/// most one at a time, taken back when the placement goes, and never carried
/// over to a copy (a cloned placement registers for itself).

#include "sdk/ad_network.h"
#include "sdk/platform.h"

namespace contrail {

class AdListenerRegistration {
 public:
  AdListenerRegistration() = default;
  AdListenerRegistration(const AdListenerRegistration&) {}
  AdListenerRegistration& operator=(const AdListenerRegistration&) = delete;
  ~AdListenerRegistration() { Unregister(); }

  /// Listens to the installed network (replacing an earlier registration);
  /// false when no network is installed.
  bool Register(sdk::AdListener& listener) {
    Unregister();
    network_ = sdk::Platform::Ads();
    if (!network_) return false;
    listener_ = &listener;
    network_->AddListener(listener);
    return true;
  }

  void Unregister() {
    // A network that has gone has left its slot, and has no list to leave.
    if (network_ && listener_ && sdk::Platform::Ads() == network_) network_->RemoveListener(*listener_);
    network_ = nullptr;
    listener_ = nullptr;
  }

 private:
  sdk::AdNetwork* network_ = nullptr;
  sdk::AdListener* listener_ = nullptr;
};

}  // namespace contrail
