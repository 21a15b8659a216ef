// SPDX-License-Identifier: MIT
#pragma once
/// The game without a window: a fixed 1/60 s frame, driven by a script, the
/// autopilot, or nothing (until it quits or its time is up).

#include "app/command_line.h"

namespace contrail::app {

/// Runs and returns the exit status (0 normal end, 2 bad files or script, 1 internal error).
int RunHeadless(const CommandLine& commandLine);

}  // namespace contrail::app
