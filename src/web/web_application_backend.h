// SPDX-License-Identifier: MIT
#pragma once
/// The page's application services: links open in a new tab (the game's own
/// pages, such as the privacy policy, are part of the site), vibration
/// through the browser where it has it, and quit.

#include <string>

#include "engine/application.h"

namespace web {

class WebApplicationBackend final : public engine::ApplicationBackend {
 public:
  /// An http(s) link opens as it is; a file of the game's folder
  /// (file:///game/docs/terms.html) opens as the site's page of that name.
  void OpenURL(const std::string& url) override;
  void Quit() override { quit_ = true; }
  void Vibrate() override;
  /// Felt as a vibration is.
  void Pulse() override { Vibrate(); }
  /// A page has no folder of its own to write pictures into: logged, not kept.
  void CaptureScreenshot(const std::string& path) override;
  bool QuitAsked() const { return quit_; }

  /// The link the page opens for `url`; empty for one it refuses (another
  /// scheme, a file outside the game's folder, a placeholder address such as
  /// https://contrail.example/).
  static std::string PageLink(const std::string& url);

 private:
  bool quit_ = false;
};

}  // namespace web
