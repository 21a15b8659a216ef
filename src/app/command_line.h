// SPDX-License-Identifier: MIT
#pragma once
/// The program's command line (the headless contract, and the same options
/// for the desktop game).

#include <cstdint>
#include <optional>
#include <string>

namespace contrail::app {

struct CommandLine {
  bool headless = false;
  // Given, or the user's data folder for the game; empty in a headless run
  // given none (it then makes a folder of its own).
  std::string dataDir;
  uint64_t seed = 1;
  std::string scene;   // empty: the bundled scene
  std::string script;  // "-" reads standard input
  std::string trace;   // "-" is standard output
  bool autopilot = false;
  int games = 10;
  double maxSeconds = -1;  // < 0: no limit
  // The desktop window for this run, over the remembered one (0: remembered).
  int windowWidth = 0;
  int windowHeight = 0;
  bool fullscreen = false;
  /// A replay to watch (desktop) or re-simulate (--headless).
  std::string replay;
  /// Each game is recorded into the data folder's replays/ (a re-simulation
  /// turns it off: it must leave no file behind).
  bool recordReplays = true;
  /// --server: the online services' address for this run (empty: none),
  /// over the scene data's when `serverGiven`.
  std::string server;
  bool serverGiven = false;
  /// How long an online call may take in all before it counts as failed
  /// (a test of a slow server sets it shorter; no flag sets it).
  double onlineTimeoutSeconds = 15;
};

/// Parses argv. On a bad command line prints the reason to standard error and
/// returns nothing (the program then exits with status 2); on --help prints
/// usage (on --version, `contrail VERSION`) and sets `exitNow`.
std::optional<CommandLine> ParseCommandLine(int argc, char** argv, bool& exitNow);

}  // namespace contrail::app
