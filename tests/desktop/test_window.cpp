// SPDX-License-Identifier: MIT
#include "test_window.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "engine/gui.h"
#include "gl_driver_leaks.h"

namespace contrail::test {

// Sets up and tears down the window and renderer that a drawing test holds through its own
// pointers. The font is read first, so a missing one fails before any window opens, and closing
// undoes the steps in reverse.
bool OpenTestWindow(std::vector<uint8_t>& font, std::unique_ptr<desktop::DesktopWindow>& window,
                    std::unique_ptr<render::GlRenderer>& renderer, std::string& whyNot) {
  // The final 0 keeps a video driver already chosen in the environment.
  if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
  std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
  font.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (font.empty()) {
    whyNot = "DejaVu Sans is not installed";
    return false;
  }
  desktop::DesktopWindow::Options options;
  options.hidden = true;
  options.vsync = false;
  std::string error;
  // Lives until the function returns, so it spans both the window's opening and the renderer's
  // creation.
  DriverAllocations driver;
  window = desktop::DesktopWindow::Open(options, error);
  if (!window) {
    whyNot = "no OpenGL window here: " + error;
    return false;
  }
  renderer = std::make_unique<render::GlRenderer>(font.data(), font.size());
  return true;
}

void CloseTestWindow(std::unique_ptr<desktop::DesktopWindow>& window,
                     std::unique_ptr<render::GlRenderer>& renderer) {
  engine::Gui::Clear();  // its commands point at the test's sprites
  DriverAllocations driver;
  // The renderer goes while the window's OpenGL context still exists.
  renderer.reset();
  window.reset();
}

}  // namespace contrail::test
