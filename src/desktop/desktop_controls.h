// SPDX-License-Identifier: MIT
#pragma once
/// What the desktop's keys and game-controller buttons mean to the game:
/// steering, Back, the screenshot key, fullscreen and the play button.

#include <SDL.h>

#include <array>
#include <string>

#include "engine/control_bindings.h"

namespace desktop {

/// `Pause` is also the play button on the menu (a controller's Start).
enum class Control { None, SteerLeft, SteerRight, Back, Screenshot, Fullscreen, Pause };

/// What the key does under `bindings` (the game's table of controls; by
/// default Left / A steer left, Right / D steer right, P pauses, Escape and
/// the phone's Back key (AC Back) are Back, S takes a screenshot, F11 toggles
/// fullscreen).
Control ControlForKey(SDL_Keycode key, const engine::ControlBindings& bindings);
Control ControlForKey(SDL_Keycode key);
/// The d-pad steers whatever the table says (it also moves through menus);
/// the other buttons as the table binds them (shoulders steer, B is Back,
/// Start pauses, or plays on the menu).
Control ControlForButton(SDL_GameControllerButton button, const engine::ControlBindings& bindings);
Control ControlForButton(SDL_GameControllerButton button);

/// The platform's names of keys and buttons, as the table keeps them.
std::string KeyName(SDL_Keycode key);
std::string ButtonName(SDL_GameControllerButton button);

/// Several keys and buttons steer the same way; the steering area is pressed
/// when the first of them goes down and released when the last comes up, so
/// holding Left and A and letting go of one keeps turning.
class SteeringHolds {
 public:
  enum class Side { Left = 0, Right = 1 };
  enum class Change { None, Pressed, Released };

  /// `source` tells the holders apart (a key code, a button); a repeat of a
  /// held source changes nothing.
  Change Down(Side side, int source);
  Change Up(Side side, int source);
  bool Held(Side side) const { return counts_[static_cast<int>(side)] > 0; }
  /// Forgets every hold; returns for each side whether it was held (and must
  /// now be released).
  std::array<bool, 2> ReleaseAll();

 private:
  static constexpr int kMaxSources = 8;
  std::array<std::array<int, kMaxSources>, 2> sources_{};
  std::array<int, 2> counts_{};
};

}  // namespace desktop
