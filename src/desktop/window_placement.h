// SPDX-License-Identifier: MIT
#pragma once
/// Where the game's window opens: the first window is the largest portrait
/// window that fits the display's usable area (the desktop less its panels,
/// in the display's own units, so at its scale); a remembered window comes
/// back where it was only while that place is on a display, and never bigger
/// than the display's usable area.

#include <vector>

namespace desktop {

struct ScreenArea {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const ScreenArea&, const ScreenArea&) = default;
};

struct WindowPlace {
  int width = 0;
  int height = 0;
  /// Where the top-left corner goes; unset: centred on the first display.
  bool placed = false;
  int x = 0;
  int y = 0;
  friend bool operator==(const WindowPlace&, const WindowPlace&) = default;
};

/// The game's own shape, a phone held upright.
constexpr int kPortraitWide = 9;
constexpr int kPortraitHigh = 16;
/// The smallest window the game lays out in.
constexpr int kSmallestWidth = 180;
constexpr int kSmallestHeight = 320;

/// The largest portrait window whose frame fits `usable`: the window's
/// content with room above it for a title bar.
WindowPlace FirstWindow(const ScreenArea& usable);

/// The window to open for a remembered one (`remembered.width` 0: none) on
/// these displays' usable areas, the first being the primary one. A place
/// whose title bar would lie on no display is not restored (the window is
/// centred), and a size larger than the display it goes on shrinks to the
/// first window's size there.
WindowPlace PlanWindow(const WindowPlace& remembered, const std::vector<ScreenArea>& displays);

}  // namespace desktop
