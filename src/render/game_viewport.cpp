// SPDX-License-Identifier: MIT
#include "render/game_viewport.h"

#include <algorithm>
#include <cmath>

namespace render {

void GameViewport::Resize(engine::Vec2 windowPoints, engine::Vec2 drawablePixels) {
  // At least 1 on each side, so a window of zero size causes no division by zero here or in
  // WindowToScreen.
  window_ = {std::max(1.0f, windowPoints.x), std::max(1.0f, windowPoints.y)};
  drawable_ = {std::max(1.0f, std::round(drawablePixels.x)), std::max(1.0f, std::round(drawablePixels.y))};
  const float aspect = drawable_.x / drawable_.y;
  float width = drawable_.x;
  float height = drawable_.y;
  // Too wide keeps the height and narrows the width; too narrow does the reverse. With maxAspect
  // 2, a 3000 × 1000 drawable gives a 2000 × 1000 screen at x = 500.
  if (aspect > maxAspect) {
    width = std::round(height * maxAspect);
  } else if (aspect < minAspect) {
    height = std::round(width / minAspect);
  }
  // Rounding above can reach 0, as when a width of 1 is divided by a minAspect of 4.
  width = std::max(1.0f, width);
  height = std::max(1.0f, height);
  screen_.width = static_cast<int>(width);
  screen_.height = static_cast<int>(height);
  screen_.x = static_cast<int>(std::floor((drawable_.x - width) * 0.5f));
  screen_.y = static_cast<int>(std::floor((drawable_.y - height) * 0.5f));
}

engine::Vec2 GameViewport::WindowToScreen(engine::Vec2 p) const {
  return NormalisedToScreen({p.x / window_.x, p.y / window_.y});
}

engine::Vec2 GameViewport::NormalisedToScreen(engine::Vec2 n) const {
  const float px = n.x * drawable_.x;
  // Window y runs down and screen y runs up, hence the flip. Nothing is clamped: a point in the
  // left bar comes out with a negative x.
  const float py = (1.0f - n.y) * drawable_.y;
  return {px - static_cast<float>(screen_.x), py - static_cast<float>(screen_.y)};
}

}  // namespace render

#include "engine/camera.h"
#include "engine/input.h"
#include "engine/runtime.h"
#include "engine/scene.h"

namespace render {

// Call it after Resize, as it passes on the size computed there.
void ApplyScreenSize(engine::Runtime& runtime, const GameViewport& viewport) {
  const engine::Vec2 size = viewport.ScreenSize();
  runtime.GetInput().SetScreenSize(size.x, size.y);
  for (engine::Behaviour* b : runtime.GetScene().Behaviours()) {
    auto* camera = dynamic_cast<engine::Camera*>(b);
    if (camera &&
        (camera->pixelWidth != viewport.Screen().width || camera->pixelHeight != viewport.Screen().height))
      camera->SetPixelSize(viewport.Screen().width, viewport.Screen().height);
  }
}

}  // namespace render
