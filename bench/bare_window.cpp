// SPDX-License-Identifier: MIT
// The reference for the desktop's memory: a bare SDL2 + OpenGL window of the
// game's size, through the same libraries and driver, that only clears the
// screen, for SECONDS (default 5) at the display's pace.
//
//   contrail_bare_window [SECONDS]

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "desktop/desktop_libraries.h"
#include "desktop/desktop_window.h"

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 5.0;
  desktop::DesktopWindow::Options options;
  std::string error;
  auto window = desktop::DesktopWindow::Open(options, error);
  if (!window) {
    std::fprintf(stderr, "no window: %s\n", error.c_str());
    return 1;
  }
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  SDL_Event event;
  while (std::chrono::steady_clock::now() < end) {
    while (desktop::sdl::PollEvent(&event)) {
    }
    render::gl::ClearColor(0.81f, 0.90f, 0.95f, 1.0f);
    render::gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    window->Swap();
    if (!window->VsyncOn()) desktop::sdl::Delay(16);
  }
  return 0;
}
