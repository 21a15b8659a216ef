// SPDX-License-Identifier: MIT
#pragma once
/// The game in a desktop window: SDL2 input and sound, the OpenGL renderer,
/// paced frames; with --script, the scenario played in the window.

#include <cstddef>
#include <cstdint>
#include <string>

#include "app/command_line.h"

namespace desktop {

struct DesktopOptions {
  /// 0: the largest portrait window the display has room for.
  int width = 0;
  int height = 0;
  /// Not shown on screen (automated runs that only want the screenshots).
  bool hidden = false;
  /// TrueType bytes for the interface; when not given, the fonts bundled in
  /// the program.
  const uint8_t* fontData = nullptr;
  size_t fontSize = 0;
};

/// Runs until the game quits, the window is closed, the script ends or
/// --max-seconds is reached. Returns the exit status: 0 normal end, 2 bad
/// files or script, 1 no window could be opened or an internal error.
int RunDesktop(const contrail::app::CommandLine& commandLine, const DesktopOptions& options = {});

}  // namespace desktop
