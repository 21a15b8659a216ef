// SPDX-License-Identifier: MIT
#pragma once
/// Watching from inside the game: the watch screen runs as a program of its
/// own (this one, with --replay) in a window of its own, while the game waits
/// hidden where the player left it. Nothing of the watched game can reach the
/// player's coins, scores, achievements or analytics, and the player comes back
/// to the same popup or screen when the watch window closes.

#include <cstdint>
#include <string>
#include <vector>

namespace desktop {

/// Writes `replay` to a file of its own, runs the watch screen on it and
/// waits for it to end, calling `pump` every few hundredths of a second so
/// the hidden window keeps its event queue drained. False, with `error`
/// naming what went wrong, when the watch could not be started.
bool WatchInOwnWindow(const std::vector<uint8_t>& replay, void (*pump)(), std::string& error);

}  // namespace desktop
