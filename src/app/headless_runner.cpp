#include "app/headless_runner.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "app/autopilot.h"
#include "app/game_session.h"
#include "app/script.h"
#include "app/script_runner.h"

namespace contrail::app {

namespace {

std::string ReadScript(const std::string& path) {
  if (path == "-") {
    std::ostringstream s;
    s << std::cin.rdbuf();
    return s.str();
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) throw SetupError(path + ": cannot read the script: " + std::strerror(errno));
  // A folder opens like a file and only fails on the first read.
  try {
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  } catch (const std::exception&) {
    throw SetupError(path + ": cannot read the script: " + std::strerror(errno));
  }
}

}  // namespace

int RunHeadless(const CommandLine& cl) {
  try {
    std::vector<ScriptCommand> commands;
    const std::string scriptName = cl.script == "-" ? "<stdin>" : cl.script;
    if (!cl.script.empty()) commands = ParseScript(ReadScript(cl.script), scriptName);

    GameSession session(cl);
    if (!cl.script.empty()) {
      ScriptRunner(session, std::move(commands), scriptName).Run();
    } else if (cl.autopilot) {
      Autopilot pilot(session, cl.games);
      pilot.Run();
      pilot.PrintSummary(std::cout);
    } else {
      while (!session.ShouldStop()) session.Frame(kHeadlessFrame);
    }
    return 0;
  } catch (const ScriptError& e) {
    std::cerr << "contrail: " << e.what() << "\n";
    return 2;
  } catch (const SetupError& e) {
    std::cerr << "contrail: " << e.what() << "\n";
    return 2;
  } catch (const std::exception& e) {
    std::cerr << "contrail: internal error: " << e.what() << "\n";
    return 1;
  }
}

}  // namespace contrail::app
