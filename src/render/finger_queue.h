// SPDX-License-Identifier: MIT
#pragma once
/// The fingers a front end has seen since the last frame, as the game will
/// see them: a begin for a finger already down first cancels it (its end went
/// missing), a move or end of a finger not down is dropped, and many moves of
/// one finger between two frames arrive as one.

#include <vector>

#include "engine/input.h"

namespace render {

class FingerQueue {
 public:
  FingerQueue() {
    pending_.reserve(16);
    down_.reserve(8);
  }

  void Finger(int id, engine::TouchPhase phase, engine::Vec2 position);
  /// A touch passed on as it is (a script's raw touch).
  void Queue(const engine::Touch& touch) { pending_.push_back(touch); }
  /// Every finger down is cancelled (the window lost the focus).
  void CancelAll();
  /// Hands what came since the last frame to `queue`.
  void MoveInto(engine::HeadlessInputSource& queue);

 private:
  std::vector<engine::Touch> pending_;
  std::vector<int> down_;  // fingers on the screen, as the game will see them
};

}  // namespace render
