// SPDX-License-Identifier: MIT
#pragma once
/// Runs the game program as a separate process, as outside tools do, and
/// collects its exit, its standard output and its standard error.

#include <string>
#include <vector>

namespace contrail::test {

struct ProgramResult {
  /// Exit status, or -1 when a signal ended it.
  int exitCode = -1;
  /// The signal that ended it, or 0.
  int signal = 0;
  std::string out;
  std::string err;
};

/// What happens to the program while it runs.
struct ProgramControl {
  /// Sent `signal` this many milliseconds after the start (0: no signal).
  int signal = 0;
  int signalAfterMs = 0;
  /// When set, the signal also waits until this file holds something (the
  /// program has started playing): a slow start, as under the sanitizers,
  /// must not meet the signal before the game has begun.
  std::string signalOnceWritten;
  /// Killed after this many seconds, so a program that hangs fails its test
  /// instead of stopping the whole run.
  int killAfterSeconds = 120;
};

/// Runs CONTRAIL_BINARY with `args`, feeding `input` on standard input, and
/// waits for it. `scratch` is a folder for the captured streams.
ProgramResult RunProgram(const std::vector<std::string>& args, const std::string& scratch,
                         const std::string& input = "", const ProgramControl& control = {});

}  // namespace contrail::test
