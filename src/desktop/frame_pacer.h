// SPDX-License-Identifier: MIT
#pragma once
/// Paces the desktop frame loop: how much game time each frame advances and
/// how long to wait before the next one, at a target frame rate.

namespace desktop {

/// Works on seconds of a monotonic clock the caller reads. A frame that comes
/// late (a stall, a dragged window) advances the game by at most
/// `maxFrameSeconds`, and the schedule restarts from then instead of trying
/// to catch up with a burst of frames, so the simulation never spirals.
class FramePacer {
 public:
  explicit FramePacer(int targetFrameRate = 60, float maxFrameSeconds = 1.0f / 3.0f);

  /// Frames per second to aim at; 0 or less leaves the pace to vsync alone.
  void SetTargetFrameRate(int framesPerSecond);
  int TargetFrameRate() const { return targetFrameRate_; }
  void SetMaxFrameSeconds(float seconds) { maxFrameSeconds_ = seconds > 0.0f ? seconds : maxFrameSeconds_; }

  /// Starts a frame at `now`; returns the game seconds it covers (0 for the
  /// first frame and for the first one after Resume).
  float BeginFrame(double now);
  /// Seconds to wait from `now` before the next frame is due (0 when it is
  /// due already or there is no target rate).
  double WaitBeforeNextFrame(double now) const;
  /// Forgets the time that went by while the loop was paused: the next frame
  /// starts a fresh schedule and covers no game time.
  void Resume();

 private:
  int targetFrameRate_;
  float maxFrameSeconds_;
  bool started_ = false;
  double lastFrame_ = 0.0;
  double nextDue_ = 0.0;
};

}  // namespace desktop
