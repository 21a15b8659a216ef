// SPDX-License-Identifier: MIT
#pragma once
/// The page's input: the canvas's touches (every finger) and mouse, and the
/// keyboard, turned into the engine's touches and keys and the steering
/// areas, as the desktop game turns SDL's: the mouse is finger 0, touch
/// fingers get ids from 1, the arrow keys and A / D hold the steering areas,
/// Escape is Back and S the screenshot key.

#include <string>
#include <vector>

#include "engine/input.h"
#include "render/finger_queue.h"
#include "render/game_viewport.h"

namespace engine {
class PressArea;
}

namespace web {

class WebInputSource final : public engine::InputSource {
 public:
  /// Listens to the element named by `canvasSelector` and to the window's keys.
  WebInputSource(const render::GameViewport& viewport, const char* canvasSelector);
  ~WebInputSource() override;
  WebInputSource(const WebInputSource&) = delete;
  WebInputSource& operator=(const WebInputSource&) = delete;

  void SetSteeringAreas(engine::PressArea* left, engine::PressArea* right);
  /// Lets go of everything held (the page was hidden or lost the focus).
  void ReleaseAll();
  void Poll(engine::InputFrame& frame) override;

  // Called from the page's event handlers; points in CSS pixels of the canvas.
  void TouchChanged(long identifier, engine::TouchPhase phase, engine::Vec2 point);
  void Mouse(engine::TouchPhase phase, engine::Vec2 point);
  /// A key by its KeyboardEvent.code; true when the game uses it.
  bool KeyChanged(const std::string& code, bool down, bool repeat);
  /// The browser's own Back (a phone's Back button or gesture), heard by the
  /// page through its history: the game's Back key, pressed once.
  void PressBack() { queue_.PressKey(engine::Key::Back); }

 private:
  /// Several keys steer each way: the area is pressed while any of them is held.
  void Steer(int side, int key, bool down);

  const render::GameViewport& viewport_;
  std::string canvas_;
  engine::HeadlessInputSource queue_;
  render::FingerQueue fingers_;
  std::vector<std::pair<long, int>> touchFingers_;
  int nextFinger_ = 1;
  bool mouseDown_ = false;
  unsigned heldKeys_[2] = {0, 0};  // per side, one bit per key of the table
  engine::PressArea* areas_[2] = {nullptr, nullptr};
  bool areaPressed_[2] = {false, false};
};

}  // namespace web
