// SPDX-License-Identifier: MIT
#pragma once
/// One way to a fresh game for a test: a runtime, or a whole headless game
/// session, of the test's own, with the game's session slots on the thread (what a
/// session's end resets: the bus's channels, the sound manager's instance,
/// the outside services) cleared before it is made as well, so that nothing
/// a test that used the slots without a runtime left there reaches the next.

#include <cstdint>
#include <string>

#include "app/command_line.h"
#include "app/game_session.h"
#include "content/string_tables.h"
#include "engine/runtime.h"

namespace contrail::test {

/// Clears the thread's session slots when made and again when it goes.
/// A base of the two below: it is made before their runtime and goes after.
class CleanProcessState {
 public:
  CleanProcessState() { Clear(); }
  ~CleanProcessState() { Clear(); }
  CleanProcessState(const CleanProcessState&) = delete;
  CleanProcessState& operator=(const CleanProcessState&) = delete;

  /// The one place the tests clear it.
  static void Clear();
};

/// A runtime for a test: quiet on the console, seeded (1 unless given), its
/// preferences in memory unless a data folder is given, its texts the
/// bundled English ones. It is the runtime itself, so it goes wherever one is
/// asked for.
class FreshRuntime : private CleanProcessState, public engine::Runtime {
 public:
  explicit FreshRuntime(uint64_t seed = 1, const std::string& dataDir = "")
      : FreshRuntime(Quiet(seed, dataDir)) {}
  explicit FreshRuntime(const engine::Runtime::Options& options) : engine::Runtime(options) {
    content::UseBundledStrings(GetStrings());
  }

  /// The options above, for a test that changes one of the others.
  static engine::Runtime::Options Quiet(uint64_t seed = 1, const std::string& dataDir = "") {
    engine::Runtime::Options options;
    options.seed = seed;
    options.dataDir = dataDir;
    options.consoleLog = false;
    return options;
  }
};

/// A game session for a test, built as the program builds it.
class FreshSession : private CleanProcessState, public app::GameSession {
 public:
  using app::GameSession::GameSession;
  /// A headless session over `dataDir` (made when missing).
  explicit FreshSession(const std::string& dataDir) : app::GameSession(Headless(dataDir)) {}

  /// The headless command line of a session over `dataDir`, for a test that
  /// sets more of it (a seed, a trace, a scene file).
  static app::CommandLine Headless(const std::string& dataDir) {
    app::CommandLine cl;
    cl.headless = true;
    cl.dataDir = dataDir;
    return cl;
  }
};

}  // namespace contrail::test
