#include "app/command_line.h"

#include <CLI/CLI.hpp>

#include <cstdlib>
#include <iostream>

namespace contrail::app {

std::optional<CommandLine> ParseCommandLine(int argc, char** argv, bool& exitNow) {
  exitNow = false;
  CommandLine c;
  CLI::App cli{"Contrail: a plane, homing missiles, and how long you last."};
  cli.add_flag("--headless", c.headless, "No window, no audio device, no GPU");
  cli.add_option("--data-dir", c.dataDir, "Folder of the preferences, game-services database and analytics log");
  cli.add_option("--seed", c.seed, "Seed of the shared random generator")->check(CLI::NonNegativeNumber);
  cli.add_option("--scene", c.scene, "Designer data to use instead of the bundled scene");
  cli.add_option("--script", c.script, "Run this scenario script, then exit ('-' reads standard input)");
  cli.add_option("--trace", c.trace, "Write trace lines to this file ('-' is standard output)");
  auto* autopilot = cli.add_flag("--autopilot", c.autopilot, "Let the built-in pilot play");
  cli.add_option("--games", c.games, "Games the autopilot plays")->check(CLI::PositiveNumber);
  cli.add_option("--max-seconds", c.maxSeconds, "Stop after this much game-loop time")
      ->check(CLI::NonNegativeNumber);
  autopilot->excludes(cli.get_option("--script"));
  cli.set_version_flag("--version", "contrail " CONTRAIL_VERSION, "Print the game's version and exit");
  try {
    cli.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    std::cout << cli.help();
    exitNow = true;
    return c;
  } catch (const CLI::CallForVersion& e) {
    std::cout << e.what() << "\n";
    exitNow = true;
    return c;
  } catch (const CLI::ParseError& e) {
    std::cerr << "contrail: " << e.what() << "\n";
    return std::nullopt;
  }
  if (c.dataDir.empty()) c.dataDir = DefaultDataDir();
  return c;
}

std::string DefaultDataDir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/contrail";
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/contrail";
  return "contrail-data";
}

}  // namespace contrail::app
