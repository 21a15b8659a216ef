// SPDX-License-Identifier: MIT
#pragma once
/// What the interface tells the player beyond the scene itself: a button that
/// was pressed, a tap that was refused (a price the player cannot pay). A
/// front end reads the cues of the frame just ticked to play interface sounds
/// and to shake a refused widget; headless runs ignore them, and nothing of
/// them reaches the game's logic or its trace.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace engine {

class SceneObject;

enum class InterfaceCue : uint8_t { Press, Refuse };

struct InterfaceCueEvent {
  InterfaceCue cue = InterfaceCue::Press;
  /// The widget's object; only compared, never followed after the frame.
  const SceneObject* object = nullptr;
};

/// The cues raised since the front end last read them: a front end that draws
/// reads them after each tick (a tap's press, or a script's click made between
/// two frames), and the frame every front end shares clears them once they
/// are heard and drawn (app/frame_steps.h); a frame that did not would have
/// the renderer shake a refused widget again at every frame. A fixed capacity
/// keeps the list off the heap; cues beyond it are dropped, so a test that
/// ticks the scene itself and never reads them stays bounded.
class InterfaceCues {
 public:
  static constexpr size_t kCapacity = 16;

  void Push(InterfaceCue cue, const SceneObject* object) {
    if (count_ < kCapacity) events_[count_++] = {cue, object};
  }
  std::span<const InterfaceCueEvent> Events() const { return {events_.data(), count_}; }
  void Clear() { count_ = 0; }

 private:
  std::array<InterfaceCueEvent, kCapacity> events_{};
  size_t count_ = 0;
};

}  // namespace engine
