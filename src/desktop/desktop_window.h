// SPDX-License-Identifier: MIT
#pragma once
/// The game's SDL2 window with its OpenGL 3.3 core context: portrait by
/// default, resizable, fullscreen on request, vsync where the driver has it.

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "desktop/window_placement.h"
#include "render/game_viewport.h"

namespace desktop {

class DesktopWindow {
 public:
  struct Options {
    /// 0: the game's first window, the largest portrait one the display has
    /// room for (tests and benchmarks ask for a size of their own).
    int width = 540;
    int height = 960;
    /// The size and place were remembered from an earlier run: kept only
    /// where they still fit a display (window_placement.h).
    bool remembered = false;
    /// Where the window's top-left corner goes; unset: centred.
    bool placed = false;
    int x = 0;
    int y = 0;
    bool fullscreen = false;
    std::string title = "Contrail";
    /// Not shown on screen (tests draw into it and read the pixels back).
    bool hidden = false;
    bool vsync = true;
    /// The window's icon: iconSize × iconSize RGBA pixels, top row first
    /// (none when empty).
    std::vector<uint8_t> iconRgba;
    int iconSize = 0;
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
  const render::GameViewport& Viewport() const { return viewport_; }
  /// Reads the window's current sizes into the viewport (after a resize).
  void Refresh();
  void ToggleFullscreen();
  /// The title the window manager shows (UTF-8).
  void SetTitle(const std::string& title);
  /// The window's size and place on the desktop while not fullscreen.
  void WindowedPlace(int& x, int& y, int& width, int& height) const;
  bool Fullscreen() const { return fullscreen_; }
  /// The usable areas of the displays now (the primary one first).
  static std::vector<ScreenArea> UsableAreas();
  /// Whether the buffer swap waits for the display.
  bool VsyncOn() const { return vsync_; }
  void Swap();

 private:
  DesktopWindow() = default;
  /// Fullscreen without a window manager: the window covers its display
  /// itself, and comes back to its windowed place after.
  void CoverDisplay(bool cover);

  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  render::GameViewport viewport_;
  bool fullscreen_ = false;
  // Fullscreen by covering the display (no window manager to ask).
  bool covering_ = false;
  bool vsync_ = false;
  // The windowed place, kept while fullscreen so it can be remembered.
  int windowedX_ = 0, windowedY_ = 0, windowedW_ = 0, windowedH_ = 0;
};

}  // namespace desktop
