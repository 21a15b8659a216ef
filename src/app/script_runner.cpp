// SPDX-License-Identifier: MIT
#include "app/script_runner.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include "engine/application.h"
#include "engine/bounded_file.h"
#include "engine/button.h"
#include "engine/input.h"
#include "engine/joystick.h"
#include "engine/press_area.h"
#include "engine/scene.h"
#include "sdk/simulated_ad_network.h"

namespace contrail::app {

namespace {

/// Scripts' raw input through the runtime's headless source.
class HeadlessScriptInput final : public ScriptInput {
 public:
  void QueueTouch(const engine::Touch& touch) override { Source().QueueTouch(touch); }
  void PressKey(engine::Key key) override { Source().PressKey(key); }

 private:
  static engine::HeadlessInputSource& Source() {
    // Looked up at each call, not stored, because g_headlessInput is a global constructed before
    // main, and the runtime's source may not be a headless one. That case throws.
    engine::HeadlessInputSource* source = engine::Runtime::Get().GetInput().Headless();
    if (!source) throw std::logic_error("the input source takes no injected input");
    return *source;
  }
};

// Holds no state, so all runners that were given no input of their own can share it.
HeadlessScriptInput g_headlessInput;

}  // namespace

std::string ReadScriptText(const std::string& path) {
  std::string text;
  std::string problem;
  if (path == "-") {
    // Descriptor 0 is standard input. `problem` completes the sentence of the message, here and
    // for a file.
    if (!engine::ReadBoundedStream(0, kMaxScriptBytes, text, problem))
      throw SetupError("<stdin>: cannot read the script: standard input " + problem);
    return text;
  }
  if (!engine::ReadBoundedFile(path, kMaxScriptBytes, text, problem))
    throw SetupError(path + ": cannot read the script: the file " + problem);
  return text;
}

ScriptRunner::ScriptRunner(GameSession& session, std::vector<ScriptCommand> commands, std::string fileName,
                           ScriptInput* input)
    : session_(session),
      commands_(std::move(commands)),
      fileName_(std::move(fileName)),
      input_(input ? input : &g_headlessInput) {}

// Returns true when a frame has to pass before the script goes on, and false once the commands are
// used up. Commands that take no time run in the same call: "click A" followed by "state" both
// happen before the next frame.
bool ScriptRunner::NextFrame() {
  while (next_ < commands_.size()) {
    const ScriptCommand& c = commands_[next_];
    if (c.kind == CommandKind::Wait) {
      // The end time is fixed on the first visit only; later frames come back to the same command
      // and must not push it further away.
      if (!waiting_) {
        waiting_ = true;
        waitEnd_ = session_.Time() + c.number;
      }
      // The small slack absorbs rounding in the summed time, which could otherwise cost an extra
      // frame. "wait 0" passes without one.
      if (session_.Time() + 1e-9 < waitEnd_) return true;
    } else if (c.kind == CommandKind::Frames) {
      if (!waiting_) {
        waiting_ = true;
        framesLeft_ = static_cast<long long>(c.number);
      }
      // "frames 2" sees 2 and 1 and returns true twice, then sees 0 and goes on, so exactly two
      // frames pass.
      if (framesLeft_-- > 0) return true;
    } else {
      Execute(c);
    }
    // Cleared for the next command, so that a second wait in a row sets its own end and does not
    // reuse this one.
    waiting_ = false;
    ++next_;
  }
  return false;
}

void ScriptRunner::Run() {
  HeadlessFrontEnd headless;
  while (RunFrame(session_, headless, this)) {
  }
}

void ScriptRunner::Execute(const ScriptCommand& c) {
  // Throws with the command's own line, so a failure while running is reported just as a parse
  // error is. The breaks after it are never reached.
  auto fail = [&](const std::string& what) { throw ScriptError(fileName_, c.line, what); };
  engine::Runtime& rt = session_.Runtime();
  content::GameScene& scene = session_.Scene();
  switch (c.kind) {
    case CommandKind::Wait:
    case CommandKind::Frames:
      break;  // time moves in NextFrame
    case CommandKind::Click:
      switch (engine::ClickButton(rt.GetScene(), c.word)) {
        case engine::ClickResult::Clicked:
          break;
        case engine::ClickResult::NoSuchButton:
          fail("no button named " + QuotedWord(c.word));
          break;
        case engine::ClickResult::NotVisible:
          fail("button " + QuotedWord(c.word) + " is not visible");
          break;
        case engine::ClickResult::NotInteractable:
          fail("button " + QuotedWord(c.word) + " is not interactable");
          break;
      }
      break;
    case CommandKind::Hold:
    case CommandKind::Release: {
      // ParseScript admits only left and right, so whatever is not left is right.
      engine::PressArea* area = c.word == "left" ? scene.leftArea : scene.rightArea;
      if (!area) fail("the scene has no " + c.word + " steering area");
      if (c.kind == CommandKind::Hold)
        area->Press();
      else
        area->Release();
      break;
    }
    case CommandKind::Joystick:
      if (!scene.joystick) fail("the scene has no joystick");
      // A zero direction lets go of the stick instead of holding it at the centre.
      if (c.x == 0 && c.y == 0)
        scene.joystick->ClearExternalDirection();
      else
        scene.joystick->SetExternalDirection({c.x, c.y});
      break;
    case CommandKind::Touch: {
      engine::Touch t;
      t.fingerId = c.finger;
      // The phase name was already checked by ParseScript, so no failure is looked for here.
      engine::ParseTouchPhase(c.word, t.phase);
      t.position = {c.x, c.y};
      input_->QueueTouch(t);
      break;
    }
    case CommandKind::Key:
      input_->PressKey(c.word == "back"    ? engine::Key::Back
                       : c.word == "pause" ? engine::Key::Pause
                                           : engine::Key::S);
      break;
    case CommandKind::Focus:
      rt.GetApplication().SetFocused(c.number != 0);
      break;
    case CommandKind::Online:
      // Without services the switch is not shown, and turning it does nothing.
      if (session_.Online()) session_.Online()->SetEnabled(c.number != 0);
      break;
    case CommandKind::OnlineWait:
      // The number is in seconds, 0 to 3600 by the parser's check. A session without services goes
      // straight on.
      if (session_.Online()) session_.Online()->WaitIdle(c.number);
      break;
    case CommandKind::AdsReady:
      if (!scene.adNetwork) fail("the scene has no simulated ad network");
      scene.adNetwork->SetReady(c.word, c.number != 0);
      // Noted only while a recorder exists, as 0 for rewarded and 1 for interstitial; banner
      // changes are not recorded.
      if (session_.Recorder() && (c.word == "rewarded" || c.word == "interstitial"))
        session_.Recorder()->NoteAdsReady(c.word == "rewarded" ? 0 : 1, c.number != 0);
      break;
    case CommandKind::AdsNext:
      if (!scene.adNetwork) fail("the scene has no simulated ad network");
      scene.adNetwork->SetNextRewardedResult(c.word);
      // The result is read back from the network, so the recording holds the value it took and not
      // the script's word.
      if (session_.Recorder())
        session_.Recorder()->NoteAdsNext(static_cast<uint8_t>(scene.adNetwork->NextRewardedResult()));
      break;
    case CommandKind::State:
      session_.WriteState();
      break;
    case CommandKind::Kill:
      // As a crash would: no saving, no shutdown, no buffered output.
      std::raise(SIGKILL);
      // Only reached if raise returns. 137 is 128 + 9, the status a shell reports for SIGKILL, and
      // _exit skips exit handlers and stream flushing.
      _exit(137);
  }
}

}  // namespace contrail::app
