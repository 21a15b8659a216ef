#include "app/script_runner.h"

#include <csignal>
#include <cstdlib>
#include <unistd.h>

#include "engine/button.h"
#include "engine/input.h"
#include "engine/joystick.h"
#include "engine/press_area.h"
#include "engine/scene.h"
#if __has_include("sdk/simulated_ad_network.h")
#include "sdk/simulated_ad_network.h"
#define CONTRAIL_HAVE_AD_NETWORK 1
#endif

namespace contrail::app {

ScriptRunner::ScriptRunner(GameSession& session, std::vector<ScriptCommand> commands, std::string fileName)
    : session_(session), commands_(std::move(commands)), fileName_(std::move(fileName)) {}

void ScriptRunner::Run() {
  for (const ScriptCommand& c : commands_) {
    if (stopped_ || session_.ShouldStop()) return;
    Execute(c);
  }
}

bool ScriptRunner::Step() {
  session_.Frame(kHeadlessFrame);
  if (session_.ShouldStop()) stopped_ = true;
  return !stopped_;
}

void ScriptRunner::Execute(const ScriptCommand& c) {
  auto fail = [&](const std::string& what) { throw ScriptError(fileName_, c.line, what); };
  engine::Runtime& rt = session_.Runtime();
  content::GameScene& scene = session_.Scene();
  switch (c.kind) {
    case CommandKind::Wait: {
      const double end = session_.Time() + c.number;
      while (session_.Time() + 1e-9 < end)
        if (!Step()) return;
      break;
    }
    case CommandKind::Frames:
      for (long long i = 0; i < static_cast<long long>(c.number); ++i)
        if (!Step()) return;
      break;
    case CommandKind::Click:
      switch (engine::ClickButton(rt.GetScene(), c.word)) {
        case engine::ClickResult::Clicked:
          break;
        case engine::ClickResult::NoSuchButton:
          fail("no button named '" + c.word + "'");
          break;
        case engine::ClickResult::NotVisible:
          fail("button '" + c.word + "' is not visible");
          break;
        case engine::ClickResult::NotInteractable:
          fail("button '" + c.word + "' is not interactable");
          break;
      }
      break;
    case CommandKind::Hold:
    case CommandKind::Release: {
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
      if (c.x == 0 && c.y == 0)
        scene.joystick->ClearExternalDirection();
      else
        scene.joystick->SetExternalDirection({c.x, c.y});
      break;
    case CommandKind::Touch: {
      engine::HeadlessInputSource* source = rt.GetInput().Headless();
      if (!source) fail("touches cannot be injected into this input source");
      engine::Touch t;
      t.fingerId = c.finger;
      engine::ParseTouchPhase(c.word, t.phase);
      t.position = {c.x, c.y};
      source->QueueTouch(t);
      break;
    }
    case CommandKind::Key: {
      engine::HeadlessInputSource* source = rt.GetInput().Headless();
      if (!source) fail("keys cannot be injected into this input source");
      source->PressKey(c.word == "back" ? engine::Key::Back : engine::Key::S);
      break;
    }
    case CommandKind::AdsReady:
      if (!scene.adNetwork) fail("the scene has no simulated ad network");
#if CONTRAIL_HAVE_AD_NETWORK
      scene.adNetwork->SetReady(c.word, c.number != 0);
#endif
      break;
    case CommandKind::AdsNext:
      if (!scene.adNetwork) fail("the scene has no simulated ad network");
#if CONTRAIL_HAVE_AD_NETWORK
      scene.adNetwork->SetNextRewardedResult(c.word);
#endif
      break;
    case CommandKind::State:
      session_.WriteState();
      break;
    case CommandKind::Kill:
      // As a crash would: no saving, no shutdown, no buffered output.
      std::raise(SIGKILL);
      _exit(137);
  }
}

}  // namespace contrail::app
