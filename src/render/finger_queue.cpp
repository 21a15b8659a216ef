// SPDX-License-Identifier: MIT
#include "render/finger_queue.h"

#include <algorithm>

namespace render {

using engine::TouchPhase;

void FingerQueue::Finger(int id, TouchPhase phase, engine::Vec2 position) {
  auto held = std::find(down_.begin(), down_.end(), id);
  if (phase == TouchPhase::Began) {
    if (held != down_.end()) {
      pending_.push_back({id, TouchPhase::Canceled, position});
      down_.erase(held);
    }
    down_.push_back(id);
    pending_.push_back({id, phase, position});
    return;
  }
  if (held == down_.end()) return;
  if (phase == TouchPhase::Moved) {
    // The search runs back to this finger's newest entry, and only a Moved there is overwritten. A
    // Began stops it, so the begin keeps its own position: Began, Moved a, Moved b leaves Began,
    // Moved b.
    for (auto it = pending_.rbegin(); it != pending_.rend(); ++it) {
      if (it->fingerId != id) continue;
      if (it->phase == TouchPhase::Moved) {
        it->position = position;
        return;
      }
      break;
    }
    pending_.push_back({id, phase, position});
    return;
  }
  // Whatever is neither Began nor Moved ends the finger here.
  down_.erase(held);
  pending_.push_back({id, phase, position});
}

void FingerQueue::CancelAll() {
  // Only ids are kept for held fingers, so these cancels carry position zero.
  for (int id : down_) pending_.push_back({id, TouchPhase::Canceled, engine::Vec2(0.0f)});
  down_.clear();
}

void FingerQueue::MoveInto(engine::HeadlessInputSource& queue) {
  for (const engine::Touch& t : pending_) queue.QueueTouch(t);
  // down_ stays as it is, since a finger may be held across frames.
  pending_.clear();
}

}  // namespace render
