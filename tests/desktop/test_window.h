// SPDX-License-Identifier: MIT
#pragma once
// A hidden window with the game's renderer, for the tests that draw a scene
// and look at the picture.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "desktop/desktop_window.h"
#include "render/gl_renderer.h"

namespace contrail::test {

/// Opens a hidden window (SDL's offscreen driver where there is no display)
/// and a renderer with DejaVu Sans as the font. False, with the reason, where
/// the font or an OpenGL 3.3 context is missing: the test then skips.
bool OpenTestWindow(std::vector<uint8_t>& font, std::unique_ptr<desktop::DesktopWindow>& window,
                    std::unique_ptr<render::GlRenderer>& renderer, std::string& whyNot);

/// Closes the renderer, then the window.
void CloseTestWindow(std::unique_ptr<desktop::DesktopWindow>& window,
                     std::unique_ptr<render::GlRenderer>& renderer);

}  // namespace contrail::test
