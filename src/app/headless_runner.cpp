// SPDX-License-Identifier: MIT
#include "app/headless_runner.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <iostream>
#include <optional>
#include <thread>

#include "app/autopilot.h"
#include "app/data_home.h"
#include "app/frame_steps.h"
#include "app/game_session.h"
#include "app/replay_api.h"
#include "app/script.h"
#include "app/script_runner.h"
#include "app/stop_signals.h"
#include "app/test_advert.h"

namespace contrail::app {

namespace {

/// `--headless --replay`: 0 when the replay comes out as recorded, 3 when it
/// differs, 2 when it cannot be read or is refused, 1 when the trace cannot
/// be written.
int RunReplay(const CommandLine& cl) {
  std::string bytes, error;
  ParsedReplay replay;
  if (!ReadReplayFile(cl.replay, bytes, error)) {
    std::cerr << "contrail: " << error << "\n";
    return 2;
  }
  if (!ParseReplay(bytes, replay, error)) {
    std::cerr << "contrail: " << cl.replay << ": " << error << "\n";
    return 2;
  }
  ResimOptions options;
  options.scenePath = cl.scene;
  options.tracePath = cl.trace;
  const ResimOutcome out = Resimulate(replay, options);
  if (!out.error.empty()) {
    std::cerr << "contrail: " << (out.outputFailed ? std::string() : cl.replay + ": ") << out.error << "\n";
    return out.outputFailed ? 1 : 2;
  }
  std::cout << ResimLine(out) << "\n";
  if (!std::cout.flush()) return 1;
  return out.same ? 0 : 3;
}

}  // namespace

int RunHeadless(const CommandLine& given) {
  if (!given.replay.empty()) return ReportingErrors([&] { return RunReplay(given); });
  CatchStopSignals();
  return ReportingErrors([&] {
    // Declared before the session, so the folder outlives everything that writes to it.
    std::optional<ScratchDataFolder> scratch;
    CommandLine cl = given;
    if (cl.dataDir.empty()) cl.dataDir = scratch.emplace().Path();
    std::vector<ScriptCommand> commands;
    const std::string scriptName = cl.script == "-" ? "<stdin>" : cl.script;
    if (!cl.script.empty()) commands = ParseScript(ReadScriptText(cl.script), scriptName);

    GameSession session(cl);
    if (!cl.script.empty()) {
      ApplyTestAdvertSeconds(session.Scene());
      ScriptRunner(session, std::move(commands), scriptName).Run();
    } else if (cl.autopilot) {
      Autopilot pilot(session, cl.games);
      pilot.Run();
      session.CheckTrace();
      errno = 0;
      pilot.PrintSummary(std::cout);
      if (!std::cout.flush())
        throw OutputError(std::string("cannot print the summary: ") +
                          (errno != 0 ? std::strerror(errno) : "standard output is closed"));
    } else if (cl.maxSeconds >= 0) {
      HeadlessFrontEnd headless;
      while (RunFrame(session, headless)) {
      }
    } else {
      // Nothing drives the game and nothing ends it: go at the pace of the
      // clock instead of spinning a core.
      HeadlessFrontEnd headless;
      auto next = std::chrono::steady_clock::now();
      while (RunFrame(session, headless)) {
        next += std::chrono::microseconds(16667);
        std::this_thread::sleep_until(next);
      }
    }
    session.CheckTrace();
    session.FinishSaving();
    // Stopped by a signal: everything above ran as at a normal end, and the
    // status says how the run ended.
    if (const int signal = StopSignal(); signal != 0) return 128 + signal;
    return 0;
  });
}

}  // namespace contrail::app
