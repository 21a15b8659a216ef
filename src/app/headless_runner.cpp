#include "app/headless_runner.h"

#include <chrono>
#include <iostream>
#include <thread>

#include "app/autopilot.h"
#include "app/game_session.h"
#include "app/script.h"
#include "app/script_runner.h"

namespace contrail::app {

int RunHeadless(const CommandLine& cl) {
  return ReportingErrors([&] {
    std::vector<ScriptCommand> commands;
    const std::string scriptName = cl.script == "-" ? "<stdin>" : cl.script;
    if (!cl.script.empty()) commands = ParseScript(ReadScriptText(cl.script), scriptName);

    GameSession session(cl);
    if (!cl.script.empty()) {
      ScriptRunner(session, std::move(commands), scriptName).Run();
    } else if (cl.autopilot) {
      Autopilot pilot(session, cl.games);
      pilot.Run();
      pilot.PrintSummary(std::cout);
    } else if (cl.maxSeconds >= 0) {
      while (!session.ShouldStop()) session.Frame(kHeadlessFrame);
    } else {
      // Nothing drives the game and nothing ends it: go at the pace of the
      // clock instead of spinning a core.
      auto next = std::chrono::steady_clock::now();
      while (!session.ShouldStop()) {
        session.Frame(kHeadlessFrame);
        next += std::chrono::microseconds(16667);
        std::this_thread::sleep_until(next);
      }
    }
    return 0;
  });
}

}  // namespace contrail::app
