// SPDX-License-Identifier: MIT
#pragma once
/// Runs a parsed scenario script against a game session, one frame at a time,
/// so the headless runner and the desktop window play a script the same way.

#include <iostream>
#include <string>
#include <vector>

#include "app/frame_steps.h"
#include "app/game_session.h"
#include "app/script.h"
#include "engine/input.h"

namespace contrail::app {

/// Where a script's raw touches and keys go (the headless input source, or
/// the window's).
class ScriptInput {
 public:
  virtual ~ScriptInput() = default;
  virtual void QueueTouch(const engine::Touch& touch) = 0;
  virtual void PressKey(engine::Key key) = 0;
};

/// Runs `body` and turns what escapes it into the program's exit status: a
/// bad file or script line is 2, anything else 1, each with its message.
template <class Body>
int ReportingErrors(Body&& body) {
  try {
    return body();
  } catch (const ScriptError& e) {
    std::cerr << "contrail: " << e.what() << "\n";
    return 2;
  } catch (const SetupError& e) {
    std::cerr << "contrail: " << e.what() << "\n";
    return 2;
  } catch (const OutputError& e) {
    std::cerr << "contrail: " << e.what() << "\n";
    return 1;
  } catch (const std::exception& e) {
    std::cerr << "contrail: internal error: " << e.what() << "\n";
    return 1;
  }
}

/// The largest script read, file or standard input.
inline constexpr size_t kMaxScriptBytes = 16u << 20;

/// Reads a script file ("-" is standard input); throws SetupError naming it.
std::string ReadScriptText(const std::string& path);

/// Drives the frames of a session: before each tick, the commands up to the
/// frame the script needs.
class ScriptRunner final : public FrameDriver {
 public:
  /// `input` null: the runtime's headless input source.
  ScriptRunner(GameSession& session, std::vector<ScriptCommand> commands, std::string fileName,
               ScriptInput* input = nullptr);

  /// Carries out commands up to the next frame the script needs; false when
  /// the script is over. Throws ScriptError for a command that cannot be
  /// carried out (a missing button).
  bool NextFrame();
  bool BeforeTick() override { return NextFrame(); }
  /// Headless: frames of 1/60 s until the script ends or the session stops.
  void Run();

 private:
  void Execute(const ScriptCommand& c);

  GameSession& session_;
  std::vector<ScriptCommand> commands_;
  std::string fileName_;
  ScriptInput* input_;
  size_t next_ = 0;
  bool waiting_ = false;
  double waitEnd_ = 0;
  long long framesLeft_ = 0;
};

}  // namespace contrail::app
