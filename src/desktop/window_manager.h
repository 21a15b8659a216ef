// SPDX-License-Identifier: MIT
#pragma once
/// What the desktop's window manager does for the game's window.

#include <SDL.h>

namespace desktop {

/// Whether a window manager that makes windows fullscreen when asked (one of
/// the freedesktop.org kind) looks after the window. False on a bare X server,
/// where a fullscreen request changes SDL's idea of the window's size but not
/// the window; true off X11 (a Wayland compositor always does it).
bool WindowManagerMakesFullscreen(SDL_Window* window);

}  // namespace desktop
