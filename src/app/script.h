// SPDX-License-Identifier: MIT
#pragma once
/// Scenario scripts: one command per line, parsed up front so a bad line is
/// reported with its file and line number before anything runs.

#include <stdexcept>
#include <string>
#include <vector>

namespace contrail::app {

enum class CommandKind {
  Wait,
  Frames,
  Click,
  Hold,
  Release,
  Joystick,
  Touch,
  Key,
  AdsReady,
  AdsNext,
  State,
  Kill,
  Focus,
  Online,
  OnlineWait,
};

struct ScriptCommand {
  CommandKind kind;
  int line = 0;
  std::string word;   // button name, side, key, touch phase, placement or result
  double number = 0;  // seconds of wait, frames, or the ready or focus flag (1/0)
  float x = 0, y = 0;
  int finger = 0;
};

/// A script error names the file, the line and what is wrong.
class ScriptError : public std::runtime_error {
 public:
  ScriptError(const std::string& file, int line, const std::string& what)
      : std::runtime_error(file + ":" + std::to_string(line) + ": " + what), line_(line) {}
  int Line() const { return line_; }

 private:
  int line_;
};

/// Parses a whole script; throws ScriptError at the first bad line.
/// The longest script line read (real lines hold a few words).
inline constexpr size_t kMaxScriptLine = 4096;

/// A word of a script as a message quotes it: a long one is cut short.
std::string QuotedWord(const std::string& word);

std::vector<ScriptCommand> ParseScript(const std::string& text, const std::string& fileName);

}  // namespace contrail::app
