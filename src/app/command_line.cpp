// SPDX-License-Identifier: MIT
#include "app/command_line.h"

#include <CLI/CLI.hpp>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <string>

#include "app/data_home.h"
#include "app/game_session.h"
#include "content/licence_notices.h"
#include "content/scene_data.h"
#include "engine/control_bindings.h"
#include "engine/shown_text.h"

namespace contrail::app {

namespace {

/// The value as a message quotes it: a long one is cut short.
std::string Quoted(const std::string& value) {
  constexpr size_t kShown = 24;
  return "'" + engine::ShownText(value, kShown) + "'";
}

/// `text` as a whole number in decimal, digits only (an optional leading
/// +): no octal for a leading 0, no hex, no sign, no exponent. False when it
/// is none or does not fit 64 bits.
bool ReadWhole(const std::string& text, uint64_t& out) {
  const char* begin = text.c_str();
  const char* end = begin + text.size();
  if (begin != end && *begin == '+') ++begin;
  if (begin == end) return false;
  for (const char* p = begin; p != end; ++p)
    if (*p < '0' || *p > '9') return false;
  const auto [ptr, error] = std::from_chars(begin, end, out, 10);
  return error == std::errc() && ptr == end;
}

/// `text` as a decimal number: digits with an optional point and exponent,
/// as a person writes seconds. No hex floats, infinities or NaN.
bool ReadDecimal(const std::string& text, double& out) {
  size_t i = 0;
  const size_t n = text.size();
  if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
  size_t digits = 0;
  while (i < n && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  if (i < n && text[i] == '.') {
    ++i;
    while (i < n && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    size_t exponent = 0;
    while (i < n && text[i] >= '0' && text[i] <= '9') ++i, ++exponent;
    if (exponent == 0) return false;
  }
  if (i != n) return false;
  errno = 0;
  char* stop = nullptr;
  out = std::strtod(text.c_str(), &stop);
  return errno != ERANGE && stop == text.c_str() + n && std::isfinite(out);
}

/// A whole-number option from `lo` to `hi`, in decimal, said as `range` in
/// its message ("from 1 to 2147483647").
CLI::Validator WholeIn(uint64_t lo, uint64_t hi, const std::string& range) {
  const std::string expected = "expected a whole number " + range;
  return CLI::Validator(
      [=](std::string& text) -> std::string {
        uint64_t v = 0;
        if (!ReadWhole(text, v) || v < lo || v > hi) return expected + ", not " + Quoted(text);
        return {};
      },
      range);
}

/// A decimal number option of `lo` or more, said as `range` in its message.
CLI::Validator NumberFrom(double lo, const std::string& range) {
  const std::string expected = "expected a number " + range;
  return CLI::Validator(
      [=](std::string& text) -> std::string {
        double v = 0;
        if (!ReadDecimal(text, v) || v < lo) return expected + ", not " + Quoted(text);
        return {};
      },
      range);
}

/// The value of an option its validator has passed.
uint64_t WholeValue(const std::string& text) {
  uint64_t v = 0;
  ReadWhole(text, v);
  return v;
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
    if (!b.button.empty()) keys += ", controller " + engine::ControlBindings::ButtonLabel(b.button);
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
           const size_t x = size.find_first_of("xX");
           uint64_t w = 0, h = 0;
           if (x == std::string::npos || !ReadWhole(size.substr(0, x), w) ||
               !ReadWhole(size.substr(x + 1), h) || w < 180 || h < 320 || w > 16384 || h > 16384)
             throw CLI::ValidationError(
                 "--window", "expected WIDTHxHEIGHT in pixels, at least 180x320, got " + Quoted(size));
           c.windowWidth = static_cast<int>(w);
           c.windowHeight = static_cast<int>(h);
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
  // Numbers are read here, in decimal, rather than by the option library,
  // which takes a leading 0 for octal and saturates what does not fit.
  cli.add_option_function<std::string>(
         "--seed", [&c](const std::string& text) { c.seed = WholeValue(text); },
         "Seed of the shared random generator")
      ->type_name("N")
      ->check(WholeIn(0, std::numeric_limits<uint64_t>::max(), "from 0 to 18446744073709551615"));
  cli.add_option_function<std::string>(
         "--server",
         [&c](const std::string& url) {
           c.server = url;
           c.serverGiven = true;
         },
         "The online game services for this run instead of the scene data's (empty: none)")
      ->type_name("URL")
      ->check(
          [](const std::string& url) {
            return url.empty() || content::IsServicesAddress(url)
                       ? std::string()
                       : "expected an http:// or https:// address without blanks, or nothing";
          },
          "URL");
  cli.add_option("--scene", c.scene, "Designer data to use instead of the bundled scene");
  cli.add_option("--script", c.script, "Run this scenario script, then exit ('-' reads standard input)");
  cli.add_option("--trace", c.trace, "Write trace lines to this file ('-' is standard output)");
  auto* autopilot = cli.add_flag("--autopilot", c.autopilot, "Let the built-in pilot play");
  cli.add_option_function<std::string>(
         "--games", [&c](const std::string& text) { c.games = static_cast<int>(WholeValue(text)); },
         "Games the autopilot plays")
      ->type_name("N")
      ->check(WholeIn(1, 2147483647, "from 1 to 2147483647"));
  cli.add_option_function<std::string>(
         "--max-seconds",
         [&c](const std::string& text) {
           double v = 0;
           ReadDecimal(text, v);
           c.maxSeconds = v;
         },
         "Stop after this much game-loop time")
      ->type_name("S")
      ->check(NumberFrom(0, "of seconds, 0 or more"));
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
    // The library's own messages quote arguments as they came.
    std::cerr << "contrail: " << engine::ShownText(e.what(), 1000) << "\n";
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
