// SPDX-License-Identifier: MIT
#pragma once
/// Where the game finds the outside services that are installed now. Each
/// slot may be empty (a scene without adverts, a test): callers then skip the
/// call. The services are owned elsewhere; an implementation clears its own
/// slot when it goes away, so a slot never points at a dead service, and the
/// session's end empties them all (see session_slots.h).

#include "engine/session_slots.h"

namespace sdk {

class AdNetwork;
class GameServices;
class Analytics;

class Platform {
 public:
  static AdNetwork* Ads() { return ads_; }
  static GameServices* Games() { return games_; }
  static Analytics* GetAnalytics() { return analytics_; }

  static void SetAds(AdNetwork* ads) {
    ads_ = ads;
    engine::ResetAtSessionEnd(&Platform::Reset);
  }
  static void SetGames(GameServices* games) {
    games_ = games;
    engine::ResetAtSessionEnd(&Platform::Reset);
  }
  static void SetAnalytics(Analytics* analytics) {
    analytics_ = analytics;
    engine::ResetAtSessionEnd(&Platform::Reset);
  }

  /// Empties the slot when it still holds this service.
  static void Forget(const AdNetwork* ads) {
    if (ads_ == ads) ads_ = nullptr;
  }
  static void Forget(const GameServices* games) {
    if (games_ == games) games_ = nullptr;
  }
  static void Forget(const Analytics* analytics) {
    if (analytics_ == analytics) analytics_ = nullptr;
  }
  static void Reset() {
    ads_ = nullptr;
    games_ = nullptr;
    analytics_ = nullptr;
  }

 private:
  // One set per thread, as every session slot (engine/session_slots.h).
  static inline thread_local AdNetwork* ads_ = nullptr;
  static inline thread_local GameServices* games_ = nullptr;
  static inline thread_local Analytics* analytics_ = nullptr;
};

}  // namespace sdk
