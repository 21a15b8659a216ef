// SPDX-License-Identifier: MIT
// Where the game's window opens, for screens of several sizes and places
// remembered on displays that may have gone.

#include "desktop/window_placement.h"

#include <gtest/gtest.h>

namespace desktop {
namespace {

TEST(WindowPlacementTest, FirstWindowIsTheLargestPortraitOneThatFits) {
  const struct {
    ScreenArea usable;
    int width, height;
  } cases[] = {
      {{0, 0, 1366, 768}, 405, 720},     // a small laptop: 960 high would not fit
      {{0, 27, 1366, 741}, 396, 704},    // the same under a panel
      {{0, 0, 1920, 1080}, 576, 1024},   // a common desktop
      {{0, 0, 2560, 1440}, 765, 1360},   // a large one
      {{0, 0, 1080, 1920}, 1026, 1824},  // a monitor on its side
      {{0, 0, 200, 300}, 180, 320},      // never below the smallest layout
  };
  for (const auto& c : cases) {
    const WindowPlace w = FirstWindow(c.usable);
    EXPECT_EQ(w.width, c.width) << c.usable.width << "x" << c.usable.height;
    EXPECT_EQ(w.height, c.height) << c.usable.width << "x" << c.usable.height;
    EXPECT_EQ(w.width * 16, w.height * 9);
    EXPECT_FALSE(w.placed);
  }
}

TEST(WindowPlacementTest, ARememberedPlaceComesBackOnlyOnADisplay) {
  const std::vector<ScreenArea> two = {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
  const struct {
    const char* what;
    WindowPlace remembered;
    std::vector<ScreenArea> displays;
    WindowPlace expected;
  } cases[] = {
      {"nothing remembered", {}, two, {576, 1024, false, 0, 0}},
      {"on the first display", {540, 960, true, 100, 60}, two, {540, 960, true, 100, 60}},
      {"on the second display", {540, 900, true, 2000, 60}, two, {540, 900, true, 2000, 60}},
      {"on a display that is gone",
       {540, 900, true, 2000, 60},
       {{0, 0, 1920, 1080}},
       {540, 900, false, 2000, 60}},
      {"title bar above the screen", {540, 960, true, 100, -200}, two, {540, 960, false, 100, -200}},
      {"only a sliver on screen", {540, 960, true, -500, 60}, two, {540, 960, false, -500, 60}},
      {"too tall for the small screen",
       {540, 960, true, 400, 40},
       {{0, 0, 1366, 768}},
       {405, 720, true, 480, 38}},
      {"too tall, and off every display",
       {540, 960, true, 5000, 5000},
       {{0, 0, 1366, 768}},
       {405, 720, false, 0, 0}},
      {"not placed, fits", {600, 900, false, 0, 0}, two, {600, 900, false, 0, 0}},
  };
  for (const auto& c : cases) EXPECT_EQ(PlanWindow(c.remembered, c.displays), c.expected) << c.what;
}

}  // namespace
}  // namespace desktop
