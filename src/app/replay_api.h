#pragma once
/// Replays for programs built on the game's headless simulation (the game's
/// own `--headless --replay`, a score server): parse and check a replay's
/// bytes, read its header, and re-simulate it in-process to its result.
/// Nothing here draws, plays sounds or opens a window; it is part of the
/// library without a front end (contrail_app).
///
///   contrail::app::ParsedReplay replay;
///   std::string error;
///   if (!contrail::app::ParseReplay(bytes, replay, error)) reject(error);
///   const contrail::app::ReplayHeader& h = replay.Header();   // seed, versions, result, ticks
///   contrail::app::ResimOutcome out = contrail::app::Resimulate(replay, {});
///   if (!out.error.empty()) reject(out.error);                // another version, other data
///   accept_if(out.same);                                      // out.result: what it came to
///
/// One re-simulation runs at a time in a process (the engine has one current
/// runtime); each builds the scene afresh and removes what it made.

#include <cstdint>
#include <string>
#include <string_view>

#include "app/replay_format.h"

namespace contrail::app {

struct ResimOptions {
  /// Designer data to use (empty: the bundled assets/scene.json). The
  /// replay's hash must match it.
  std::string scenePath;
  /// Trace lines of the re-simulated game go here ("-" standard output;
  /// empty: none).
  std::string tracePath;
};

struct ResimOutcome {
  /// Set when the replay is refused before it runs (another game version,
  /// other designer data, designer data that cannot be read) or cannot be
  /// run; the result below then means nothing.
  std::string error;
  /// What the re-simulation came to.
  ReplayResult result;
  /// The result equals the recorded one, and every state kept along the way
  /// matched.
  bool same = false;
  /// The first tick (counted from 1 at the game's start) whose state differs
  /// from the recorded one, as far as the kept states tell (every
  /// kReplayCheckpointTicks ticks, and the end); 0 when `same`.
  uint32_t firstDifferingTick = 0;
  /// Ticks re-simulated.
  uint32_t ticks = 0;
  /// The error is the trace's, which could not be written (not the replay's).
  bool outputFailed = false;
};

/// Whether this build can re-simulate `header` with `designerData` (the
/// designer data's text as GameSession reads it): the same game version and
/// the same designer data and play settings. False with `error` naming both
/// sides.
bool ReplayFitsThisGame(const ReplayHeader& header, std::string_view designerData, std::string& error);

/// Re-simulates `replay` from its seed, as the game played it, headless.
ResimOutcome Resimulate(const ParsedReplay& replay, const ResimOptions& options);

/// The line `contrail --headless --replay` prints for `outcome`:
/// `replay: survived S s, coins C, state HASH: same` or `...: differs at frame F`.
std::string ResimLine(const ResimOutcome& outcome);

}  // namespace contrail::app
