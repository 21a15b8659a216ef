// SPDX-License-Identifier: MIT
#pragma once
/// The advertising network as the game sees it: initialise, listen, ask
/// whether a placement is ready, show a full-screen placement, show the banner.

#include <string>

namespace sdk {

/// How a full-screen advert ended.
enum class ShowResult { Failed, Skipped, Finished };

enum class BannerPosition { BottomCenter };

/// Told about every placement, not only the one it cares about: a listener
/// filters by placement id itself.
class AdListener {
 public:
  virtual ~AdListener() = default;
  virtual void OnAdsReady(const std::string& placementId) = 0;
  virtual void OnAdsDidError(const std::string& message) = 0;
  virtual void OnAdsDidStart(const std::string& placementId) = 0;
  virtual void OnAdsDidFinish(const std::string& placementId, ShowResult showResult) = 0;
};

class AdNetwork {
 public:
  virtual ~AdNetwork() = default;

  virtual void Initialize(const std::string& gameId, bool testMode) = 0;
  /// The listener must stay alive until it is removed (or the network is gone).
  virtual void AddListener(AdListener& listener) = 0;
  /// Takes out one registration of `listener`; unknown listeners are ignored.
  virtual void RemoveListener(AdListener& listener) = 0;
  virtual bool IsReady(const std::string& placementId) = 0;
  /// The result arrives later through OnAdsDidFinish with the same id.
  virtual void Show(const std::string& placementId) = 0;
  virtual void SetBannerPosition(BannerPosition position) = 0;
  virtual void ShowBanner(const std::string& placementId) = 0;
  /// Takes the banner down (and forgets a request still loading) until
  /// ShowBanner asks for it again.
  virtual void HideBanner() = 0;
};

}  // namespace sdk
