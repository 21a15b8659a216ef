// SPDX-License-Identifier: MIT
// Scenario scripts come from outside the program: whatever bytes they hold,
// parsing ends in a list of well-formed commands or one error that names the
// file and a line of it, never in a crash or a command the runner cannot use.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/script.h"

namespace {

// Aborts instead of returning a failure because libFuzzer records an input as a finding when the
// process dies; unlike assert, it still works with NDEBUG set.
void Require(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "script fuzz: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using contrail::app::CommandKind;
  const std::string text(reinterpret_cast<const char*>(data), size);
  // A text without a newline still has one line, and a trailing newline opens another: two lines
  // that both end in a newline give 3, the highest line number a command or an error may name.
  int lines = 1;
  for (char c : text) lines += c == '\n';

  try {
    const auto commands = contrail::app::ParseScript(text, "fuzz.txt");
    int last = 0;
    for (const auto& c : commands) {
      // Since last starts at 0 and each line must be strictly greater, numbering begins at 1 and
      // one line yields at most one command.
      Require(c.line > last && c.line <= lines, "command lines go forward and stay inside the text");
      last = c.line;
      switch (c.kind) {
        case CommandKind::Wait:
          Require(std::isfinite(c.number) && c.number >= 0, "a wait is finite and not negative");
          break;
        case CommandKind::Frames:
          Require(c.number >= 0 && c.number == std::floor(c.number),
                  "a frame count is whole and not negative");
          break;
        case CommandKind::Joystick:
          Require(std::isfinite(c.x) && std::isfinite(c.y), "a joystick direction is finite");
          break;
        case CommandKind::Touch:
          Require(std::isfinite(c.x) && std::isfinite(c.y), "a touch position is finite");
          Require(c.finger >= 0 && c.finger <= 1000, "a finger id is in range");
          break;
        case CommandKind::Click:
          Require(!c.word.empty(), "a click names a button");
          break;
        case CommandKind::AdsReady:
          Require(c.number == 0 || c.number == 1, "a ready flag is on or off");
          break;
        default:
          break;
      }
    }
  } catch (const contrail::app::ScriptError& e) {
    // ScriptError is the one accepted refusal; an exception of another type escapes this handler
    // and ends the run as a crash.
    Require(e.Line() >= 1 && e.Line() <= lines, "an error names a line of the text");
    const std::string prefix = "fuzz.txt:" + std::to_string(e.Line()) + ": ";
    const std::string message = e.what();
    Require(message.compare(0, prefix.size(), prefix) == 0 && message.size() > prefix.size(),
            "an error starts with the file and the line and says what is wrong");
  }
  return 0;
}
