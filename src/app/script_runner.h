#pragma once
/// Runs a parsed scenario script against a game session.

#include <string>
#include <vector>

#include "app/game_session.h"
#include "app/script.h"

namespace contrail::app {

inline constexpr float kHeadlessFrame = 1.0f / 60.0f;

class ScriptRunner {
 public:
  ScriptRunner(GameSession& session, std::vector<ScriptCommand> commands, std::string fileName);
  /// Runs every command, or until the game quits or its time is up; throws
  /// ScriptError for a command that cannot be carried out (a missing button).
  void Run();

 private:
  void Execute(const ScriptCommand& c);
  /// One frame; false once the session should stop.
  bool Step();

  GameSession& session_;
  std::vector<ScriptCommand> commands_;
  std::string fileName_;
  bool stopped_ = false;
};

}  // namespace contrail::app
