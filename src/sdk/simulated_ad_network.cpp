// SPDX-License-Identifier: MIT
#include "sdk/simulated_ad_network.h"

#include <algorithm>
#include <cmath>

#include "engine/button.h"
#include "engine/image.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/rect_transform.h"
#include "engine/runtime.h"
#include "engine/scene.h"
#include "engine/scene_object.h"
#include "engine/text.h"
#include "sdk/overlay.h"
#include "sdk/platform.h"

namespace sdk {

// Slots, listeners, queued events, overlays and the two delegates are left out of this list and
// start at their defaults, so a clone must be initialised and listened to on its own.
SimulatedAdNetwork::SimulatedAdNetwork(const SimulatedAdNetwork& other)
    : engine::Behaviour(other),
      AdNetwork(other),
      rewardedPlacementId(other.rewardedPlacementId),
      interstitialPlacementId(other.interstitialPlacementId),
      bannerPlacementId(other.bannerPlacementId),
      loadDelay_(other.loadDelay_),
      videoLength_(other.videoLength_) {}

SimulatedAdNetwork::~SimulatedAdNetwork() { Platform::Forget(static_cast<AdNetwork*>(this)); }

uint64_t SimulatedAdNetwork::Frame() const { return engine::Runtime::Get().GetTime().frameCount; }

// An empty id matches nothing, even when a placement's own id is empty. If two kinds share an id,
// the lower kind number wins. With the default ids, "video" gives kInterstitial.
int SimulatedAdNetwork::KindOf(const std::string& placementId) const {
  for (int k = 0; k < kKinds; ++k)
    if (!placementId.empty() && IdOf(k) == placementId) return k;
  return kNone;
}

const std::string& SimulatedAdNetwork::IdOf(int kind) const {
  switch (kind) {
    case kRewarded:
      return rewardedPlacementId;
    case kInterstitial:
      return interstitialPlacementId;
    default:
      return bannerPlacementId;
  }
}

const char* SimulatedAdNetwork::NameOf(int kind) {
  switch (kind) {
    case kRewarded:
      return "rewarded";
    case kInterstitial:
      return "interstitial";
    case kBanner:
      return "banner";
    default:
      return "";
  }
}

int SimulatedAdNetwork::KindNamed(const std::string& name) {
  for (int k = 0; k < kKinds; ++k)
    if (name == NameOf(k)) return k;
  return kNone;
}

void SimulatedAdNetwork::Initialize(const std::string& gameId, bool testMode) {
  onInitialize.Invoke(gameId);
  if (initialized_) {
    engine::LogInfo("Ads: the network is initialised already; the request is ignored");
    return;
  }
  if (gameId.empty()) engine::LogError("Ads: initialised without a game id");
  if (!testMode) engine::LogInfo("Ads: this network serves test adverts only");
  initialized_ = true;
  testMode_ = testMode;
  for (int k = 0; k < kKinds; ++k)
    if (slots_[k].enabled && !slots_[k].loaded) StartLoading(k);
}

void SimulatedAdNetwork::AddListener(AdListener& listener) { listeners_.push_back(&listener); }

void SimulatedAdNetwork::RemoveListener(AdListener& listener) {
  // Searches from the back so that the latest registration goes first: removing A from [A, B, A]
  // leaves [A, B]. erase needs a forward iterator, and next(it).base() is the one for the element
  // that `it` refers to.
  auto it = std::find(listeners_.rbegin(), listeners_.rend(), &listener);
  if (it != listeners_.rend()) listeners_.erase(std::next(it).base());
}

bool SimulatedAdNetwork::IsReady(const std::string& placementId) {
  const int kind = KindOf(placementId);
  return initialized_ && kind != kNone && slots_[kind].enabled && slots_[kind].loaded;
}

void SimulatedAdNetwork::Show(const std::string& placementId) {
  const int kind = KindOf(placementId);
  onShow.Invoke(kind == kNone ? placementId : std::string(NameOf(kind)));
  if (!initialized_) {
    Queue(EventType::Error, "show of '" + placementId + "' before the network was initialised");
    return;
  }
  if (kind == kNone || kind == kBanner) {
    Queue(EventType::Error, "'" + placementId + "' is not a full-screen placement");
    return;
  }
  // A known placement that is not loaded, or a show while another advert is up, is answered with a
  // Failed finish rather than an error. A scripted rewarded result is not used up here.
  if (!IsReady(placementId) || IsShowing()) {
    Queue(EventType::Finish, placementId, ShowResult::Failed);
    return;
  }
  // The load is spent here; EndAdvert starts the next one.
  slots_[kind].loaded = false;
  showing_ = kind;
  shownFrame_ = Frame();
  showLeft_ = videoLength_;
  skipRequested_ = false;
  OpenAdvertOverlay();
}

void SimulatedAdNetwork::SetBannerPosition(BannerPosition) {
  // Bottom centre is the only position there is.
}

void SimulatedAdNetwork::ShowBanner(const std::string& placementId) {
  onShow.Invoke(KindOf(placementId) == kBanner ? std::string(NameOf(kBanner)) : placementId);
  if (!initialized_) {
    Queue(EventType::Error, "banner shown before the network was initialised");
    return;
  }
  if (KindOf(placementId) != kBanner) {
    Queue(EventType::Error, "'" + placementId + "' is not the banner placement");
    return;
  }
  // A banner asked for before it has loaded appears once it has.
  bannerRequested_ = true;
  if (IsReady(placementId)) OpenBanner();
}

void SimulatedAdNetwork::HideBanner() {
  bannerRequested_ = false;
  bannerShown_ = false;
  if (bannerRoot_) bannerRoot_->SetActive(false);
}

void SimulatedAdNetwork::SetReady(const std::string& placement, bool ready) {
  const int kind = KindNamed(placement);
  if (kind == kNone) {
    engine::LogError("Ads: unknown placement '{}' (rewarded, interstitial, banner)", placement);
    return;
  }
  Slot& slot = slots_[kind];
  slot.enabled = ready;
  // Drops any running countdown: otherwise OnFrame would load a placement that was just switched
  // off, or load one twice that is made ready here.
  slot.loadLeft = -1.0f;
  if (!ready) {
    slot.loaded = false;
  } else if (initialized_ && showing_ != kind && !slot.loaded) {
    // Skips the load delay. A kind that is on screen is left alone, since EndAdvert reloads it,
    // and before initialisation only the enabled flag is kept for Initialize to act on.
    MarkLoaded(kind);
  }
}

void SimulatedAdNetwork::SetNextRewardedResult(const std::string& result) {
  if (result == "finished") {
    nextRewardedResult_ = ShowResult::Finished;
  } else if (result == "skipped") {
    nextRewardedResult_ = ShowResult::Skipped;
  } else if (result == "failed") {
    nextRewardedResult_ = ShowResult::Failed;
  } else {
    engine::LogError("Ads: unknown rewarded result '{}' (finished, skipped, failed)", result);
  }
}

void SimulatedAdNetwork::SetLoadDelay(float seconds) {
  // Written as a negated comparison so that NaN is refused along with negative values.
  if (!(seconds >= 0.0f)) {
    engine::LogError("Ads: load delay must be 0 or more seconds, got {}", seconds);
    return;
  }
  loadDelay_ = seconds;
}

void SimulatedAdNetwork::SetVideoLength(float seconds) {
  if (!(seconds >= 0.0f)) {
    engine::LogError("Ads: video length must be 0 or more seconds, got {}", seconds);
    return;
  }
  videoLength_ = seconds;
}

void SimulatedAdNetwork::Skip() {
  if (IsShowing()) skipRequested_ = true;
}

void SimulatedAdNetwork::StartLoading(int kind) {
  Slot& slot = slots_[kind];
  if (!slot.enabled) return;
  if (loadDelay_ <= 0.0f) {
    MarkLoaded(kind);
  } else {
    slot.loadLeft = loadDelay_;
  }
}

void SimulatedAdNetwork::MarkLoaded(int kind) {
  Slot& slot = slots_[kind];
  slot.loaded = true;
  slot.loadLeft = -1.0f;
  Queue(EventType::Ready, IdOf(kind));
  if (kind == kBanner && bannerRequested_ && !bannerShown_) OpenBanner();
}

void SimulatedAdNetwork::Queue(EventType type, std::string text, ShowResult result) {
  // Results reach listeners on a later frame, never inside the call that caused them.
  events_.push_back(Event{type, Frame() + 1, std::move(text), result});
}

void SimulatedAdNetwork::Deliver(const Event& e) {
  if (e.type == EventType::Error) engine::LogInfo("Ads: {}", e.text);
  // A listener may add or remove listeners while it is told: walk the list as
  // it was, in a kept copy (a listener told inside another's call gets one of
  // its own).
  std::vector<AdListener*> listeners;
  // Takes the spare buffer and leaves the member empty, so a nested Deliver cannot overwrite the
  // copy being walked. The buffer goes back at the end to save an allocation next time.
  listeners.swap(deliveringTo_);
  listeners.assign(listeners_.begin(), listeners_.end());
  for (AdListener* l : listeners) {
    // An earlier listener may have removed this one, and it may be gone by now, so the pointer is
    // looked up in the live list before it is used.
    if (std::find(listeners_.begin(), listeners_.end(), l) == listeners_.end()) continue;
    switch (e.type) {
      case EventType::Ready:
        l->OnAdsReady(e.text);
        break;
      case EventType::Error:
        l->OnAdsDidError(e.text);
        break;
      case EventType::Finish:
        l->OnAdsDidFinish(e.text, e.result);
        break;
    }
  }
  listeners.clear();
  deliveringTo_.swap(listeners);
}

void SimulatedAdNetwork::OnFrame() {
  const float dt = engine::Runtime::Get().GetTime().deltaTime;
  for (int k = 0; k < kKinds; ++k) {
    Slot& slot = slots_[k];
    if (slot.loadLeft < 0.0f) continue;
    // With a delay of 1 second and frames of 0.25, the value runs 0.75, 0.5, 0.25, 0 and the
    // fourth pass loads the placement. MarkLoaded then sets it below 0, which stops the count.
    slot.loadLeft -= dt;
    if (slot.loadLeft <= 0.0f) MarkLoaded(k);
  }

  // The later-frame test gives a video of length 0 one frame on screen: shown in frame 10, it ends
  // in frame 11.
  if (IsShowing() && Frame() > shownFrame_) {
    // A full-screen advert owns the screen, as it does on a phone: Back skips
    // it. Left to the game alone, Back would withdraw the continue offer
    // under the video, and the finished video would then resume a game
    // behind the menu.
    if (engine::Runtime::Get().GetInput().GetKeyDown(engine::Key::Back)) skipRequested_ = true;
    if (skipRequested_) {
      EndAdvert(ShowResult::Skipped);
    } else {
      showLeft_ -= dt;
      if (showLeft_ <= 0.0f) {
        ShowResult result = ShowResult::Finished;
        if (showing_ == kRewarded) {
          result = nextRewardedResult_;
          // Reset before EndAdvert, because a listener told there may set the result of the next
          // video and must not have it overwritten. Skipped videos and interstitials leave the
          // scripted result in place.
          nextRewardedResult_ = ShowResult::Finished;
        }
        EndAdvert(result);
      } else {
        UpdateCountdown();
      }
    }
  }

  if (events_.empty()) return;
  const uint64_t now = Frame();
  // Due events move to their own list before delivery, since a listener may call Show or SetReady
  // and so push onto events_, which could invalidate a walk over it.
  delivering_.clear();
  auto due = [now](const Event& e) { return e.dueFrame <= now; };
  for (const Event& e : events_)
    if (due(e)) delivering_.push_back(e);
  events_.erase(std::remove_if(events_.begin(), events_.end(), due), events_.end());
  for (const Event& e : delivering_) Deliver(e);
}

// The state is cleared and the reload started before listeners are told, so one may show the next
// advert from inside OnAdsDidFinish; with no load delay the same placement, if still enabled, is
// already loaded again.
void SimulatedAdNetwork::EndAdvert(ShowResult result) {
  const int kind = showing_;
  showing_ = kNone;
  skipRequested_ = false;
  if (advertRoot_) advertRoot_->SetActive(false);
  StartLoading(kind);
  // Told now: this runs on a frame after the show.
  Deliver(Event{EventType::Finish, Frame(), IdOf(kind), result});
}

void SimulatedAdNetwork::OpenAdvertOverlay() {
  if (!advertRoot_) {
    engine::Scene& scene = Object().GetScene();
    advertRoot_ = &overlay::CreateCanvas(scene, "TestAdvertCanvas");
    // A house advert of the game's own, in its colours: its picture, what
    // the store has, and the countdown under them.
    engine::SceneObject& cover =
        overlay::AddCover(*advertRoot_, "TestAdvert", engine::Vec4(0.114f, 0.231f, 0.341f, 1.0f));
    if (housePicture) {
      engine::SceneObject& picture =
          overlay::AddBox(cover, "TestAdvertPicture", engine::Vec2(0.5f, 0.68f), engine::Vec2(0.0f),
                          engine::Vec2(420.0f, 420.0f), engine::Vec4(1.0f));
      picture.GetComponent<engine::Image>()->sprite = housePicture;
    }
    engine::SceneObject& title =
        overlay::AddBox(cover, "TestAdvertTitle", engine::Vec2(0.5f, 0.5f), engine::Vec2(0.0f),
                        engine::Vec2(960.0f, 160.0f), engine::Vec4(0.0f));
    overlay::AddLabel(title, "TestAdvertTitleLabel", "advert.title", 80.0f);
    engine::SceneObject& line =
        overlay::AddBox(cover, "TestAdvertLine", engine::Vec2(0.5f, 0.43f), engine::Vec2(0.0f),
                        engine::Vec2(960.0f, 110.0f), engine::Vec4(0.0f));
    overlay::AddLabel(line, "TestAdvertLineLabel", "advert.line", 52.0f).color = overlay::kGold;
    engine::SceneObject& count =
        overlay::AddBox(cover, "TestAdvertCountdown", engine::Vec2(0.5f, 0.3f), engine::Vec2(0.0f),
                        engine::Vec2(600.0f, 160.0f), engine::Vec4(0.0f));
    countdown_ = &overlay::AddLabel(count, "TestAdvertCountdownLabel", "", 72.0f);
    engine::Button& skip =
        overlay::AddButton(cover, "TestAdvertSkipButton", "advert.skip", engine::Vec2(1.0f, 1.0f),
                           engine::Vec2(-40.0f, -40.0f), engine::Vec2(260.0f, 120.0f));
    skip.onClick.Add(engine::Delegate<>::From<&SimulatedAdNetwork::Skip>(this));
  }
  countdownShown_ = -1;
  UpdateCountdown();
  overlay::BringToFront(*advertRoot_);
  advertRoot_->SetActive(true);
}

void SimulatedAdNetwork::UpdateCountdown() {
  // The label changes once a second, not every frame.
  const int seconds = showLeft_ > 0.0f ? static_cast<int>(std::ceil(showLeft_)) : 0;
  if (seconds == countdownShown_ || !countdown_) return;
  countdownShown_ = seconds;
  countdown_->text = seconds > 0 ? std::to_string(seconds) : std::string();
}

void SimulatedAdNetwork::OpenBanner() {
  bannerShown_ = true;
  if (!bannerRoot_) {
    engine::Scene& scene = Object().GetScene();
    bannerRoot_ = &overlay::CreateCanvas(scene, "TestBannerCanvas");
    engine::SceneObject& strip =
        overlay::AddBox(*bannerRoot_, "TestBanner", engine::Vec2(0.5f, 0.0f), engine::Vec2(0.0f),
                        engine::Vec2(0.0f, kBannerHeight), overlay::kPanel);
    // Across the whole width, 90 units tall, on the bottom edge.
    auto* rect = strip.GetComponent<engine::RectTransform>();
    rect->anchorMin = engine::Vec2(0.0f, 0.0f);
    rect->anchorMax = engine::Vec2(1.0f, 0.0f);
    strip.GetComponent<engine::Image>()->raycastTarget = true;
    // A house advert of the game's own: its picture, what the store has, and
    // a pill of the main button's colour; the whole strip takes the touch.
    if (housePicture) {
      engine::SceneObject& picture =
          overlay::AddBox(strip, "TestBannerPicture", engine::Vec2(0.0f, 0.5f), engine::Vec2(0.0f),
                          engine::Vec2(76.0f, 76.0f), engine::Vec4(1.0f));
      auto* place = picture.GetComponent<engine::RectTransform>();
      place->anchoredPosition = engine::Vec2(24.0f, 0.0f);
      place->pivot = engine::Vec2(0.0f, 0.5f);
      picture.GetComponent<engine::Image>()->sprite = housePicture;
    }
    overlay::AddLabel(strip, "TestBannerLabel", "advert.title", 44.0f).color = overlay::kInk;
    engine::SceneObject& pill =
        overlay::AddBox(strip, "TestBannerPill", engine::Vec2(1.0f, 0.5f), engine::Vec2(-24.0f, 0.0f),
                        engine::Vec2(170.0f, 64.0f), overlay::kAccent);
    pill.GetComponent<engine::RectTransform>()->pivot = engine::Vec2(1.0f, 0.5f);
    pill.GetComponent<engine::Image>()->sprite = overlay::Shape("button");
    overlay::AddLabel(pill, "TestBannerPillLabel", "advert.store", 36.0f);
  }
  bannerRoot_->SetActive(true);
}

}  // namespace sdk
