// SPDX-License-Identifier: MIT
#pragma once
/// What the server needs of a replay: its header read before the run is
/// queued, and its re-simulation by a worker. The game's own replay code sits
/// behind this; tests put a stand-in of their own here.

#include <cstdint>
#include <string>
#include <string_view>

namespace contrail::server {

/// What a replay says of itself, read without playing it.
struct ReplayHeader {
  std::uint64_t seed = 0;
  /// The game version it was recorded with, as runs show it.
  std::string version;
  /// Recorded by this server's game version with its designer data: only
  /// those are verified.
  bool sameVersion = false;
  /// Longer than the longest game that can be played.
  bool tooLong = false;
};

enum class ReplayRead {
  Ok,
  /// Not a replay, damaged or truncated.
  Unreadable,
  /// Its contents expand past the replay format's own bound.
  TooLarge,
};

/// The re-simulation's outcome. Scores and coins come only from here.
struct Verdict {
  bool accepted = false;
  /// The contract's reason when refused: result_differs, wrong_version,
  /// too_long or unreadable.
  std::string reason;
  int score = 0;
  int coins = 0;
};

class Verifier {
 public:
  virtual ~Verifier() = default;
  /// The game version this server verifies.
  virtual std::string Version() const = 0;
  /// Reads the header; `problem` says what is wrong otherwise.
  virtual ReplayRead ReadHeader(std::string_view bytes, ReplayHeader& header, std::string& problem) const = 0;
  /// Re-simulates the replay within `cpuSeconds` of the calling thread's CPU
  /// time (a replay that needs more is refused as unreadable).
  virtual Verdict Verify(std::string_view bytes, double cpuSeconds) = 0;
  /// True when Verify may run on several threads at once.
  virtual bool ThreadSafe() const = 0;
  /// The calling thread verifies no more: what it kept for its next replay
  /// goes now, on its own thread.
  virtual void ThreadDone() {}
};

}  // namespace contrail::server
