// SPDX-License-Identifier: MIT
#pragma once
/// Slots that belong to one session of the game: the bus's channels, the
/// sound manager's instance, the installed outside services, the interface's
/// draw list, the screenshot counter, the current runtime itself. Each is one
/// per thread (thread_local), so sessions on several threads at once (a
/// server's verification workers, each re-playing games) never meet; on one
/// thread there is one session at a time. Whoever sets such a slot enrols its
/// reset here, and the end of every runtime runs the resets its thread
/// enrolled once its scene is gone, so a second session on a thread starts as
/// the first did and never reaches what the first one left behind.
///
/// What stays shared between threads is made once and only read after, or
/// guarded: the library heaps (engine/library_heap.h), the synthesised sound
/// clips, the sprites' serial numbers.

namespace engine {

/// Enrols `reset` to run at the end of every session on the calling thread;
/// enrolling the same function again does nothing. Allowed at any time, with
/// or without a runtime.
void ResetAtSessionEnd(void (*reset)());

/// Runs every reset the calling thread enrolled, in the order they were
/// enrolled. Each runtime's end calls it; code that used the slots with no
/// runtime around (a test of the bus alone) calls it itself.
void ResetSessionState();

}  // namespace engine
