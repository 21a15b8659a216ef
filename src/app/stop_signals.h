// SPDX-License-Identifier: MIT
#pragma once
/// SIGTERM and SIGINT in headless runs: the run ends as a normal end does
/// (the frame under way finishes, the game saves, the autopilot prints its
/// summary) and the program exits with 128 + the signal's number, as a shell
/// reports a program ended by that signal. A second signal of the same kind
/// ends the program at once, for a run that cannot end by itself.

namespace contrail::app {

/// Installs the handlers (once per process; headless runs only: the desktop
/// window hears the same signals as a request to quit through SDL).
void CatchStopSignals();

/// The signal that asked the run to stop, or 0.
int StopSignal();

}  // namespace contrail::app
