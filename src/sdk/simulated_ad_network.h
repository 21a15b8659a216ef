// SPDX-License-Identifier: MIT
#pragma once
/// The ad network that ships: a test-mode stand-in that serves test adverts
/// only. Placements become ready after a load delay (none by default, as
/// headless runs want; the desktop sets one), a full-screen advert covers the
/// game with a countdown and a skip control (Back skips it too), and the
/// banner is a strip at the bottom of the screen. Scripts decide readiness
/// and how rewarded videos end.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/behaviour.h"
#include "engine/delegate.h"
#include "engine/sprite.h"
#include "sdk/ad_network.h"

namespace engine {
class SceneObject;
class Text;
}  // namespace engine

namespace sdk {

class SimulatedAdNetwork : public engine::Behaviour, public AdNetwork {
 public:
  /// The placement ids this network serves; the game's placements must use them.
  std::string rewardedPlacementId = "rewardedVideo";
  std::string interstitialPlacementId = "video";
  std::string bannerPlacementId = "banner";
  /// Height of the banner strip in the layout units of the game's canvas.
  static constexpr float kBannerHeight = 90.0f;

  SimulatedAdNetwork() = default;
  /// Copies the settings, not the state of a run.
  SimulatedAdNetwork(const SimulatedAdNetwork& other);
  ~SimulatedAdNetwork() override;

  void Initialize(const std::string& gameId, bool testMode) override;
  void AddListener(AdListener& listener) override;
  void RemoveListener(AdListener& listener) override;
  bool IsReady(const std::string& placementId) override;
  void Show(const std::string& placementId) override;
  void SetBannerPosition(BannerPosition position) override;
  void ShowBanner(const std::string& placementId) override;
  void HideBanner() override;

  /// `placement` is "rewarded", "interstitial" or "banner". Off keeps the
  /// placement unready until it is switched on again; on makes it ready now
  /// (or as soon as the network is initialised).
  void SetReady(const std::string& placement, bool ready);
  /// How the next rewarded video that runs to its end finishes: "finished"
  /// (the default), "skipped" or "failed". Used once, then back to finished.
  void SetNextRewardedResult(const std::string& result);
  /// 0 finished, 1 skipped, 2 failed: how the next rewarded video ends.
  int NextRewardedResult() const {
    return nextRewardedResult_ == ShowResult::Finished  ? 0
           : nextRewardedResult_ == ShowResult::Skipped ? 1
                                                        : 2;
  }
  /// Seconds a placement takes to load after initialisation and after each show.
  void SetLoadDelay(float seconds);
  float LoadDelay() const { return loadDelay_; }
  /// Seconds a full-screen advert runs before it ends by itself; 0 (the
  /// default) ends it on the frame after it was shown.
  void SetVideoLength(float seconds);
  float VideoLength() const { return videoLength_; }

  bool IsInitialized() const { return initialized_; }
  bool IsTestMode() const { return testMode_; }
  /// A full-screen advert is up.
  bool IsShowing() const { return showing_ != kNone; }
  /// What the player's skip does: the advert ends as skipped on the next frame.
  void Skip();
  bool IsBannerShown() const { return bannerShown_; }
  /// The overlays, once made (null before their first use).
  engine::SceneObject* AdvertOverlay() const { return advertRoot_; }
  engine::SceneObject* BannerOverlay() const { return bannerRoot_; }

  /// The game's own picture its house adverts show (the banner, the test
  /// advert and video); none: they show their words alone.
  engine::SpritePtr housePicture;

  /// Heard with the game id on every initialisation request.
  engine::MulticastDelegate<const std::string&> onInitialize;
  /// Heard on every show request (banner included) with the placement's kind
  /// ("rewarded", "interstitial", "banner"), or the id asked for when it is
  /// none of them.
  engine::MulticastDelegate<const std::string&> onShow;

 protected:
  void OnFrame() override;

 private:
  enum Kind : int { kRewarded = 0, kInterstitial = 1, kBanner = 2, kKinds = 3, kNone = -1 };
  struct Slot {
    bool enabled = true;  // scripts may switch a placement off
    bool loaded = false;
    float loadLeft = -1.0f;  // seconds until loaded; below 0: not loading
  };
  enum class EventType { Ready, Error, Finish };
  struct Event {
    EventType type;
    uint64_t dueFrame;
    std::string text;  // placement id, or the error message
    ShowResult result;
  };

  int KindOf(const std::string& placementId) const;
  const std::string& IdOf(int kind) const;
  static const char* NameOf(int kind);
  static int KindNamed(const std::string& name);
  void StartLoading(int kind);
  void MarkLoaded(int kind);
  void Queue(EventType type, std::string text, ShowResult result = ShowResult::Failed);
  void Deliver(const Event& e);
  void EndAdvert(ShowResult result);
  void OpenAdvertOverlay();
  void UpdateCountdown();
  void OpenBanner();
  uint64_t Frame() const;

  float loadDelay_ = 0.0f;
  float videoLength_ = 0.0f;
  bool initialized_ = false;
  bool testMode_ = true;
  std::array<Slot, kKinds> slots_{};
  ShowResult nextRewardedResult_ = ShowResult::Finished;
  std::vector<AdListener*> listeners_;
  /// Room for the copy of listeners_ that a delivery walks.
  std::vector<AdListener*> deliveringTo_;
  std::vector<Event> events_;
  std::vector<Event> delivering_;

  int showing_ = kNone;
  uint64_t shownFrame_ = 0;
  float showLeft_ = 0.0f;
  bool skipRequested_ = false;
  int countdownShown_ = -1;
  engine::SceneObject* advertRoot_ = nullptr;
  engine::Text* countdown_ = nullptr;

  bool bannerRequested_ = false;
  bool bannerShown_ = false;
  engine::SceneObject* bannerRoot_ = nullptr;

  ENGINE_COMPONENT(SimulatedAdNetwork)
};

}  // namespace sdk
