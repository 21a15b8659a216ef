// SPDX-License-Identifier: MIT
#pragma once
/// The desktop's application services: links through the system's opener,
/// vibration through SDL's haptics where a device has it, quit, and
/// screenshots written as PNG files once the frame is drawn.

#include <SDL.h>

#include <string>
#include <vector>

#include "engine/application.h"

namespace desktop {

/// Made once a DesktopWindow is open, which has loaded SDL.
class SdlApplicationBackend final : public engine::ApplicationBackend {
 public:
  SdlApplicationBackend() = default;
  ~SdlApplicationBackend() override;
  SdlApplicationBackend(const SdlApplicationBackend&) = delete;
  SdlApplicationBackend& operator=(const SdlApplicationBackend&) = delete;

  /// The URL goes to SDL_OpenURL as data; nothing passes through a shell.
  void OpenURL(const std::string& url) override;
  void Quit() override { quit_ = true; }
  /// A short rumble of the first haptic device or game controller that can;
  /// nothing where there is none.
  void Vibrate() override;
  /// Felt as a vibration is.
  void Pulse() override { Vibrate(); }
  /// Queued: the picture is taken after the frame that asked for it is drawn.
  void CaptureScreenshot(const std::string& path) override { screenshots_.push_back(path); }

  bool QuitAsked() const { return quit_; }
  /// Screenshots asked for since the last call; the caller writes them.
  std::vector<std::string> TakeScreenshotRequests();

 private:
  bool quit_ = false;
  bool hapticTried_ = false;
  SDL_Haptic* haptic_ = nullptr;
  std::vector<std::string> screenshots_;
};

/// Writes RGBA bytes (rows bottom first) as a PNG at `path`, making its
/// folder if needed. Logs and returns false when it cannot.
bool WritePng(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height);

}  // namespace desktop
