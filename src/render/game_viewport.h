// SPDX-License-Identifier: MIT
#pragma once
/// Where the portrait game screen sits inside the window or the page's canvas, and how
/// window points (mouse, touch) map onto the game's screen pixels.

#include "engine/math.h"

namespace render {

/// A rectangle in drawable pixels, origin bottom left.
struct PixelRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

/// The game is laid out for a phone held upright. A window of that shape or
/// narrower is used whole; a wider one (a landscape monitor, fullscreen) or a
/// much taller one shows the game in the middle at the widest (9:16) or
/// tallest shape it supports, the world's picture continued beside it, so
/// the interface keeps its portrait layout (nothing crosses the title) and
/// stays on screen whatever the window.
class GameViewport {
 public:
  /// Narrowest and widest width / height shapes shown without bars.
  float minAspect = 9.0f / 22.0f;
  float maxAspect = 9.0f / 16.0f;

  /// `windowPoints` is the window's size in the units of its events,
  /// `drawablePixels` the size of what is drawn (bigger on high-density screens).
  void Resize(engine::Vec2 windowPoints, engine::Vec2 drawablePixels);

  /// The game's screen in drawable pixels; its size is the game's screen size.
  const PixelRect& Screen() const { return screen_; }
  engine::Vec2 ScreenSize() const {
    return {static_cast<float>(screen_.width), static_cast<float>(screen_.height)};
  }
  engine::Vec2 DrawableSize() const { return drawable_; }

  /// A point of the window in event units (origin top left) as a point of the
  /// game's screen in pixels (origin bottom left). Points on the bars map
  /// outside the screen, beyond its edges.
  engine::Vec2 WindowToScreen(engine::Vec2 windowPoint) const;
  /// A normalised point (0 … 1 across the window, origin top left; SDL's
  /// touch events) as a point of the game's screen.
  engine::Vec2 NormalisedToScreen(engine::Vec2 normalised) const;

 private:
  engine::Vec2 window_{540.0f, 960.0f};
  engine::Vec2 drawable_{540.0f, 960.0f};
  PixelRect screen_{0, 0, 540, 960};
};

}  // namespace render

namespace engine {
class Runtime;
}

namespace render {

/// Tells the game how big its screen is now: the input's screen size and
/// every camera's pixel size and aspect. Called before each frame's tick, so
/// layout, hit tests and frustum tests of that frame agree with what is drawn.
void ApplyScreenSize(engine::Runtime& runtime, const GameViewport& viewport);

}  // namespace render
