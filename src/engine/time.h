// SPDX-License-Identifier: MIT
#pragma once
/// The frame clock that hooks read.

#include <cstdint>

namespace engine {

struct Time {
  /// Frame time of the current frame; the step length inside physics-step hooks.
  float deltaTime = 0.0f;
  /// Game-loop time at the start of the current frame, in seconds.
  double time = 0.0;
  /// Game time: game-loop time less the time the game stood paused (see
  /// Scene::SetGamePaused). Equal to `time` in a run that never pauses.
  double gameTime = 0.0;
  /// Frames begun so far (the first frame is 1).
  uint64_t frameCount = 0;
  /// Fixed physics step length.
  float fixedDeltaTime = 0.02f;
  /// Longest frame time the loop accepts; a longer stall slows the game instead.
  float maximumDeltaTime = 1.0f / 3.0f;
  /// Frames per second the application asks for (-1: platform default).
  int targetFrameRate = -1;
  bool inPhysicsStep = false;
};

}  // namespace engine
