// SPDX-License-Identifier: MIT
#include "desktop/window_placement.h"

#include <algorithm>

namespace desktop {

namespace {

// Room for the window manager's title bar and frame, which the window's own
// size does not count: a twentieth of the height, at least 24 units.
int FrameAllowance(int height) { return std::max(24, height / 20); }

// How much of the title bar must lie on a display for the player to grab it.
constexpr int kGrabWidth = 64;
constexpr int kGrabHeight = 16;

bool TitleBarOn(const WindowPlace& w, const ScreenArea& a) {
  const int left = std::max(w.x, a.x);
  const int right = std::min(w.x + w.width, a.x + a.width);
  // The title bar sits just above the window's content.
  const int top = w.y - FrameAllowance(a.height);
  return right - left >= kGrabWidth && top >= a.y && w.y + kGrabHeight <= a.y + a.height;
}

bool Fits(const WindowPlace& w, const ScreenArea& a) {
  return w.width <= a.width && w.height + FrameAllowance(a.height) <= a.height;
}

}  // namespace

WindowPlace FirstWindow(const ScreenArea& usable) {
  const int roomHigh = usable.height - FrameAllowance(usable.height);
  // Whole steps of the 9:16 shape, so the game's screen is exactly portrait.
  const int steps = std::max(1, std::min(usable.width / kPortraitWide, roomHigh / kPortraitHigh));
  WindowPlace w;
  w.width = std::max(kSmallestWidth, steps * kPortraitWide);
  w.height = std::max(kSmallestHeight, steps * kPortraitHigh);
  return w;
}

WindowPlace PlanWindow(const WindowPlace& remembered, const std::vector<ScreenArea>& displays) {
  const ScreenArea primary = displays.empty() ? ScreenArea{0, 0, 540, 1010} : displays.front();
  if (remembered.width <= 0 || remembered.height <= 0) return FirstWindow(primary);
  WindowPlace w = remembered;
  if (w.placed) {
    const auto on =
        std::find_if(displays.begin(), displays.end(), [&](const ScreenArea& a) { return TitleBarOn(w, a); });
    if (on == displays.end()) {
      w.placed = false;
    } else if (!Fits(w, *on)) {
      WindowPlace first = FirstWindow(*on);
      first.placed = true;
      first.x = on->x + (on->width - first.width) / 2;
      first.y = on->y + FrameAllowance(on->height);
      return first;
    }
  }
  if (!w.placed && !Fits(w, primary)) return FirstWindow(primary);
  return w;
}

}  // namespace desktop
