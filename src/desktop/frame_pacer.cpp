// SPDX-License-Identifier: MIT
#include "desktop/frame_pacer.h"

#include <algorithm>

namespace desktop {

FramePacer::FramePacer(int targetFrameRate, float maxFrameSeconds)
    : targetFrameRate_(targetFrameRate > 0 ? targetFrameRate : 0),
      maxFrameSeconds_(maxFrameSeconds > 0.0f ? maxFrameSeconds : 1.0f / 3.0f) {}

void FramePacer::SetTargetFrameRate(int framesPerSecond) {
  targetFrameRate_ = framesPerSecond > 0 ? framesPerSecond : 0;
}

float FramePacer::BeginFrame(double now) {
  if (!started_) {
    started_ = true;
    lastFrame_ = now;
    nextDue_ = now;
  }
  const double elapsed = std::max(0.0, now - lastFrame_);
  lastFrame_ = now;
  if (targetFrameRate_ > 0) {
    const double period = 1.0 / targetFrameRate_;
    nextDue_ += period;
    // More than a frame behind: start the schedule again from now rather than
    // running frames back to back to make up for lost time.
    if (nextDue_ < now) nextDue_ = now + period;
  }
  return static_cast<float>(std::min(elapsed, static_cast<double>(maxFrameSeconds_)));
}

double FramePacer::WaitBeforeNextFrame(double now) const {
  if (targetFrameRate_ <= 0 || !started_) return 0.0;
  return std::max(0.0, nextDue_ - now);
}

void FramePacer::Resume() { started_ = false; }

}  // namespace desktop
