// SPDX-License-Identifier: MIT
#include "desktop/desktop_controls.h"

#include <algorithm>

#include "desktop/desktop_libraries.h"

namespace desktop {

namespace {

Control ForAction(engine::ControlAction action) {
  switch (action) {
    case engine::ControlAction::SteerLeft:
      return Control::SteerLeft;
    case engine::ControlAction::SteerRight:
      return Control::SteerRight;
    case engine::ControlAction::Pause:
      return Control::Pause;
    case engine::ControlAction::Back:
      return Control::Back;
    case engine::ControlAction::Screenshot:
      return Control::Screenshot;
    case engine::ControlAction::Fullscreen:
      return Control::Fullscreen;
    case engine::ControlAction::Count:
      break;
  }
  // Reached for Count and for a number outside the enum.
  return Control::None;
}

const engine::ControlBindings& Defaults() {
  static const engine::ControlBindings defaults;
  return defaults;
}

}  // namespace

// The sdl pointers are null until the libraries are loaded, so a failed load must return an empty
// name before the call.
std::string KeyName(SDL_Keycode key) {
  std::string error;
  if (!LoadDesktopLibraries(error)) return {};
  const char* name = sdl::GetKeyName(key);
  return name ? name : "";
}

std::string ButtonName(SDL_GameControllerButton button) {
  std::string error;
  if (!LoadDesktopLibraries(error)) return {};
  const char* name = sdl::GameControllerGetStringForButton(button);
  return name ? name : "";
}

// Keys are matched by name, not by code. `action` starts uninitialised and is read only when the
// lookup returns true.
Control ControlForKey(SDL_Keycode key, const engine::ControlBindings& bindings) {
  engine::ControlAction action;
  return bindings.ActionForKey(KeyName(key), action) ? ForAction(action) : Control::None;
}

Control ControlForKey(SDL_Keycode key) { return ControlForKey(key, Defaults()); }

Control ControlForButton(SDL_GameControllerButton button, const engine::ControlBindings& bindings) {
  // Tested before the table, so no binding can take the d-pad away from steering.
  if (button == SDL_CONTROLLER_BUTTON_DPAD_LEFT) return Control::SteerLeft;
  if (button == SDL_CONTROLLER_BUTTON_DPAD_RIGHT) return Control::SteerRight;
  engine::ControlAction action;
  return bindings.ActionForButton(ButtonName(button), action) ? ForAction(action) : Control::None;
}

Control ControlForButton(SDL_GameControllerButton button) { return ControlForButton(button, Defaults()); }

// The first counts_[s] slots hold the distinct sources now down. Left gives count 1 and Pressed;
// adding A gives count 2 and None.
SteeringHolds::Change SteeringHolds::Down(Side side, int source) {
  const int s = static_cast<int>(side);
  auto begin = sources_[s].begin();
  auto end = begin + counts_[s];
  if (std::find(begin, end, source) != end) return Change::None;
  // A ninth source is not recorded, so its later Up finds nothing and changes nothing.
  if (counts_[s] == kMaxSources) return Change::None;
  sources_[s][counts_[s]++] = source;
  return counts_[s] == 1 ? Change::Pressed : Change::None;
}

// The last source fills the freed slot, as order does not matter. With Left and A held, releasing
// Left moves A to slot 0 and gives None; releasing A then gives Released.
SteeringHolds::Change SteeringHolds::Up(Side side, int source) {
  const int s = static_cast<int>(side);
  auto begin = sources_[s].begin();
  auto end = begin + counts_[s];
  auto it = std::find(begin, end, source);
  // Also the path for a key let go after ReleaseAll, so its side is not released twice.
  if (it == end) return Change::None;
  *it = *(end - 1);
  --counts_[s];
  return counts_[s] == 0 ? Change::Released : Change::None;
}

std::array<bool, 2> SteeringHolds::ReleaseAll() {
  std::array<bool, 2> held{counts_[0] > 0, counts_[1] > 0};
  // Zero counts are enough: the old entries in sources_ lie beyond the count and are overwritten
  // before they are read.
  counts_ = {};
  return held;
}

}  // namespace desktop
