#pragma once
/// Process-wide slots that belong to one session of the game: the bus's
/// channels, the sound manager's instance, the installed outside services, the
/// interface's draw list. Whoever sets such a slot enrols its reset here, and
/// the end of every runtime runs them all once its scene is gone, so a second
/// session in one process starts as the first did and never reaches what the
/// first one left behind.

namespace engine {

/// Enrols `reset` to run at the end of every session; enrolling the same
/// function again does nothing. Allowed at any time, with or without a runtime.
void ResetAtSessionEnd(void (*reset)());

/// Runs every enrolled reset, in the order they were enrolled. Each runtime's
/// end calls it; code that used the slots with no runtime around (a test of the
/// bus alone) calls it itself.
void ResetSessionState();

}  // namespace engine
