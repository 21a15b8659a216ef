#pragma once
/// The game's SDL2 window with its OpenGL 3.3 core context: portrait by
/// default, resizable, fullscreen on request, vsync where the driver has it.

#include <SDL.h>

#include <memory>
#include <string>

#include "desktop/game_viewport.h"

namespace desktop {

class DesktopWindow {
 public:
  struct Options {
    int width = 540;
    int height = 960;
    std::string title = "Contrail";
    /// Not shown on screen (tests draw into it and read the pixels back).
    bool hidden = false;
    bool vsync = true;
  };

  /// Loads the desktop's libraries, initialises SDL's video, events and game
  /// controllers, opens the window and makes its context current. Null, with
  /// the reason in `error`, when a library is missing or no window or no
  /// OpenGL 3.3 core context can be had.
  static std::unique_ptr<DesktopWindow> Open(const Options& options, std::string& error);
  ~DesktopWindow();
  DesktopWindow(const DesktopWindow&) = delete;
  DesktopWindow& operator=(const DesktopWindow&) = delete;

  SDL_Window* Handle() const { return window_; }
  /// Where the game is drawn inside the window; refreshed by Refresh.
  const GameViewport& Viewport() const { return viewport_; }
  /// Reads the window's current sizes into the viewport (after a resize).
  void Refresh();
  void ToggleFullscreen();
  bool Fullscreen() const { return fullscreen_; }
  /// Whether the buffer swap waits for the display.
  bool VsyncOn() const { return vsync_; }
  void Swap();

 private:
  DesktopWindow() = default;

  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  GameViewport viewport_;
  bool fullscreen_ = false;
  bool vsync_ = false;
};

}  // namespace desktop
