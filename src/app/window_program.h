#pragma once
/// Hands a windowed run over to the window program installed beside this one.
/// The headless program links neither SDL nor GL: loading them (and the
/// dozens of libraries they pull in) took longer than building the scene.

namespace contrail::app {

/// Replaces this process with `programName`, found in this program's own
/// folder, given the same arguments. Returns only on failure, with the exit
/// status (2) after saying why on standard error.
int RunWindowProgram(const char* programName, char** argv);

}  // namespace contrail::app
