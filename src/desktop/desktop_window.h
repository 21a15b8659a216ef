#pragma once
/// The game's SDL2 window with its OpenGL 3.3 core context: portrait by
/// default, resizable, fullscreen on request, vsync where the driver has it.

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "render/game_viewport.h"

namespace desktop {

class DesktopWindow {
 public:
  struct Options {
    int width = 540;
    int height = 960;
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
  /// The window's size and place on the desktop while not fullscreen.
  void WindowedPlace(int& x, int& y, int& width, int& height) const;
  bool Fullscreen() const { return fullscreen_; }
  /// Whether the buffer swap waits for the display.
  bool VsyncOn() const { return vsync_; }
  void Swap();

 private:
  DesktopWindow() = default;

  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  render::GameViewport viewport_;
  bool fullscreen_ = false;
  bool vsync_ = false;
  // The windowed place, kept while fullscreen so it can be remembered.
  int windowedX_ = 0, windowedY_ = 0, windowedW_ = 0, windowedH_ = 0;
};

}  // namespace desktop
