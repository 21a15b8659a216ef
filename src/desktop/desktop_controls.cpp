#include "desktop/desktop_controls.h"

#include <algorithm>

namespace desktop {

Control ControlForKey(SDL_Keycode key) {
  switch (key) {
    case SDLK_LEFT:
    case SDLK_a:
      return Control::SteerLeft;
    case SDLK_RIGHT:
    case SDLK_d:
      return Control::SteerRight;
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:
      return Control::Back;
    case SDLK_s:
      return Control::Screenshot;
    case SDLK_F11:
      return Control::Fullscreen;
    default:
      return Control::None;
  }
}

Control ControlForButton(SDL_GameControllerButton button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
      return Control::SteerLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
      return Control::SteerRight;
    case SDL_CONTROLLER_BUTTON_B:
      return Control::Back;
    case SDL_CONTROLLER_BUTTON_START:
      return Control::Play;
    default:
      return Control::None;
  }
}

SteeringHolds::Change SteeringHolds::Down(Side side, int source) {
  const int s = static_cast<int>(side);
  auto begin = sources_[s].begin();
  auto end = begin + counts_[s];
  if (std::find(begin, end, source) != end) return Change::None;
  if (counts_[s] == kMaxSources) return Change::None;
  sources_[s][counts_[s]++] = source;
  return counts_[s] == 1 ? Change::Pressed : Change::None;
}

SteeringHolds::Change SteeringHolds::Up(Side side, int source) {
  const int s = static_cast<int>(side);
  auto begin = sources_[s].begin();
  auto end = begin + counts_[s];
  auto it = std::find(begin, end, source);
  if (it == end) return Change::None;
  *it = *(end - 1);
  --counts_[s];
  return counts_[s] == 0 ? Change::Released : Change::None;
}

std::array<bool, 2> SteeringHolds::ReleaseAll() {
  std::array<bool, 2> held{counts_[0] > 0, counts_[1] > 0};
  counts_ = {};
  return held;
}

}  // namespace desktop
