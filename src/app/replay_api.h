// SPDX-License-Identifier: MIT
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
/// One re-simulation runs at a time on a thread (each thread has its own
/// runtime; several threads may each run one); Resimulate builds the scene
/// afresh and removes what it made, a ReplayVerifier keeps one built scene
/// and plays replay after replay on it (a server's worker):
///
///   contrail::app::ReplayVerifier verifier({});   // builds the game once
///   for (each replay) verifier.Verify(replay);    // the same outcome as Resimulate
///

#include <cstdint>
#include <memory>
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

/// Re-simulates replays one after another on one game built once: each
/// starts from the menu of the game the last one left, with the replay's seed
/// (every game resets what it reads to its seed's starting state), and comes
/// out as Resimulate would. Its options' trace path is ignored (no trace).
/// Lives and is used on one thread.
class ReplayVerifier {
 public:
  explicit ReplayVerifier(const ResimOptions& options);
  ~ReplayVerifier();
  ReplayVerifier(const ReplayVerifier&) = delete;
  ReplayVerifier& operator=(const ReplayVerifier&) = delete;

  /// Why the game could not be built (unreadable designer data); empty when it was.
  const std::string& BuildError() const { return error_; }
  ResimOutcome Verify(const ParsedReplay& replay);
  /// Replays played so far on the kept game.
  uint64_t Played() const { return played_; }

 private:
  struct Game;
  void Build();

  ResimOptions options_;
  std::string designerData_;
  std::string error_;
  std::unique_ptr<Game> game_;
  uint64_t played_ = 0;
};

/// The line `contrail --headless --replay` prints for `outcome`:
/// `replay: survived S s, coins C, state HASH: same` or `...: differs at frame F`.
std::string ResimLine(const ResimOutcome& outcome);

}  // namespace contrail::app
