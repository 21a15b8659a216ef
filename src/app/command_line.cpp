#include "app/command_line.h"

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <string>

#include "app/data_home.h"
#include "app/game_session.h"
#include "content/licence_notices.h"
#include "engine/control_bindings.h"

namespace contrail::app {

namespace {

/// The value as a message quotes it: a long one is cut short.
std::string Quoted(const std::string& value) {
  constexpr size_t kShown = 24;
  return "'" + (value.size() > kShown ? value.substr(0, kShown) + "..." : value) + "'";
}

/// A number option from `lo` to `hi`, said as `range` in its message
/// ("from 1 to 2147483647"); NaN, infinities and trailing text are refused.
/// Whole numbers only when `whole`.
CLI::Validator NumberIn(double lo, double hi, bool whole, const std::string& range) {
  const std::string expected = std::string(whole ? "expected a whole number " : "expected a number ") + range;
  return CLI::Validator(
      [=](std::string& text) -> std::string {
        const char* begin = text.c_str();
        char* end = nullptr;
        errno = 0;
        const double v = std::strtod(begin, &end);
        const bool parsed = end != begin && *end == '\0' && errno != ERANGE;
        if (!parsed || !std::isfinite(v) || v < lo || v > hi || (whole && std::floor(v) != v) ||
            (whole && text.find_first_of(".eExXpP") != std::string::npos))
          return expected + ", not " + Quoted(text);
        return {};
      },
      range);
}

/// The default controls, from the game's one table of them.
std::string ControlsHelp() {
  const engine::ControlBindings defaults;
  std::string text = "Controls on a desktop (Settings > Controls changes them):\n";
  for (size_t i = 0; i < engine::kControlActionCount; ++i) {
    const auto action = static_cast<engine::ControlAction>(i);
    const auto& b = defaults.Get(action);
    std::string keys;
    for (const std::string& k : b.keys)
      if (!k.empty()) keys += (keys.empty() ? "" : " / ") + k;
    if (!b.button.empty()) keys += ", controller " + b.button;
    text += "  " + std::string(engine::ControlBindings::Label(action)) + ": " + keys + "\n";
  }
  text += "  Menus: arrows, Enter / Space, Escape (controller: d-pad or left stick, A, B; Start plays)";
  return text;
}

/// The window's options and the controls, listed in the help (desktop only).
void AddDesktopOptions(CLI::App& cli, CommandLine& c) {
  cli.add_option_function<std::string>(
         "--window",
         [&c](const std::string& size) {
           int w = 0, h = 0;
           char x = 0, rest = 0;
           if (std::sscanf(size.c_str(), "%d%c%d%c", &w, &x, &h, &rest) != 3 || (x != 'x' && x != 'X') ||
               w < 180 || h < 320 || w > 16384 || h > 16384)
             throw CLI::ValidationError(
                 "--window", "expected WIDTHxHEIGHT in pixels, at least 180x320, got " + Quoted(size));
           c.windowWidth = w;
           c.windowHeight = h;
         },
         "Desktop: the window's size for this run, WIDTHxHEIGHT (otherwise the remembered one)")
      ->type_name("WxH");
  cli.add_flag("--fullscreen", c.fullscreen, "Desktop: start fullscreen");
  cli.footer(ControlsHelp());
}

}  // namespace

std::optional<CommandLine> ParseCommandLine(int argc, char** argv, bool& exitNow) {
  exitNow = false;
  CommandLine c;
  CLI::App cli{"Contrail: a plane, homing missiles, and how long you last."};
  cli.add_flag("--headless", c.headless, "No window, no audio device, no GPU");
  auto* dataDir = cli.add_option(
      "--data-dir", c.dataDir,
      "Folder of the preferences, game-services database and analytics log (headless: otherwise a new "
      "empty one, removed at the end)");
  cli.add_option("--seed", c.seed, "Seed of the shared random generator")
      ->check(NumberIn(0, 18446744073709551615.0, true, "from 0 to 18446744073709551615"));
  cli.add_option("--scene", c.scene, "Designer data to use instead of the bundled scene");
  cli.add_option("--script", c.script, "Run this scenario script, then exit ('-' reads standard input)");
  cli.add_option("--trace", c.trace, "Write trace lines to this file ('-' is standard output)");
  auto* autopilot = cli.add_flag("--autopilot", c.autopilot, "Let the built-in pilot play");
  cli.add_option("--games", c.games, "Games the autopilot plays")
      ->check(NumberIn(1, 2147483647.0, true, "from 1 to 2147483647"));
  cli.add_option("--max-seconds", c.maxSeconds, "Stop after this much game-loop time")
      ->check(NumberIn(0, std::numeric_limits<double>::max(), false, "of seconds, 0 or more"));
  auto* replay = cli.add_option("--replay", c.replay,
                                "Watch this replay (with --headless: re-simulate it and print its result)");
  autopilot->excludes(cli.get_option("--script"));
  replay->excludes(cli.get_option("--script"));
  replay->excludes(autopilot);
  AddDesktopOptions(cli, c);
  bool licenses = false;
  cli.add_flag("--licenses", licenses,
               "Print the game's licence and the notices of the libraries in it, and exit");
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
  if (licenses) {
    std::cout << content::LicenceNotices();
    exitNow = true;
    return c;
  }
  if (dataDir->count() > 0 && c.dataDir.empty()) {
    std::cerr << "contrail: --data-dir: expected a folder, not an empty path\n";
    return std::nullopt;
  }
  // A headless run without a folder gets one of its own when it starts
  // (RunHeadless); the player's saves are the window's alone.
  if (c.dataDir.empty() && !c.headless) {
    try {
      c.dataDir = DefaultDataDir();
    } catch (const SetupError& e) {
      std::cerr << "contrail: " << e.what() << "\n";
      return std::nullopt;
    }
  }
  return c;
}

}  // namespace contrail::app
