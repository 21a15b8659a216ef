// SPDX-License-Identifier: MIT
#pragma once
/// How the interface moves as it is drawn: a popup easing in when it opens and
/// a widget shaking when a tap on it is refused. Only the drawing moves: a
/// popup is open, and its buttons take taps, from the moment it opens.

#include <algorithm>
#include <cmath>

namespace render::ui_motion {

/// How long a popup takes to ease in, in seconds.
inline constexpr float kEntranceSeconds = 0.25f;
/// A real press on a popup does nothing until it has been drawn this long:
/// a tap meant for the game (a finger still steering) is not taken for one on
/// a popup that has only just come up under it.
inline constexpr float kPressGuardSeconds = 0.35f;
/// How long a refused widget shakes, in seconds.
inline constexpr float kShakeSeconds = 0.4f;

struct Entrance {
  /// Multiplies the backdrop's opacity.
  float backdropAlpha = 1.0f;
  /// Multiply the opacity and the size (about the screen's middle) of what lies on it.
  float contentAlpha = 1.0f;
  float scale = 1.0f;
  /// The content's drop, in fractions of the screen's height (it rises into place).
  float rise = 0.0f;
};

/// The popup's look `seconds` after it opened; settled from kEntranceSeconds on.
inline Entrance EntranceAt(float seconds) {
  const float t = std::clamp(seconds / kEntranceSeconds, 0.0f, 1.0f);
  const float out = 1.0f - (1.0f - t) * (1.0f - t) * (1.0f - t);  // ease out, cubic
  // Ease out with a small overshoot, so the panel lands with a little give.
  const float c = 1.70158f, u = t - 1.0f;
  const float back = 1.0f + (c + 1.0f) * u * u * u + c * u * u;
  Entrance e;
  e.backdropAlpha = out;
  e.contentAlpha = std::clamp(t * 2.5f, 0.0f, 1.0f);
  e.scale = 0.88f + 0.12f * back;
  e.rise = 0.04f * (1.0f - out);
  return e;
}

/// The sideways offset of a refused widget `seconds` after the refusal, as a
/// fraction of `amplitude`: a few fast swings that die away, nothing after
/// kShakeSeconds (or before the tap).
inline float ShakeOffset(float seconds, float amplitude) {
  if (seconds < 0.0f || seconds >= kShakeSeconds) return 0.0f;
  const float t = seconds / kShakeSeconds;
  return amplitude * (1.0f - t) * (1.0f - t) * std::sin(t * 6.0f * 3.14159265f);
}

}  // namespace render::ui_motion
