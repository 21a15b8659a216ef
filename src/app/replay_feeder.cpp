// SPDX-License-Identifier: MIT
#include "app/replay_feeder.h"

#include "app/fixed_steps.h"
#include "app/replay_state.h"
#include "engine/application.h"
#include "engine/button.h"
#include "engine/gui.h"
#include "engine/input.h"
#include "engine/joystick.h"
#include "engine/scene.h"
#include "flight/input_controller.h"
#include "game/game_mode.h"
#include "sdk/simulated_ad_network.h"
#include "ui/ui_controller.h"

namespace contrail::app {

namespace {
using Ended = engine::Delegate<>;
}

// The session and the replay are held by reference and must outlive the feeder. Listening for the
// game's end lets the result be taken at that very moment, in the middle of a tick.
ReplayFeeder::ReplayFeeder(GameSession& session, const ParsedReplay& replay)
    : session_(session), replay_(replay), reader_(replay.Body()) {
  events_.reserve(16);
  if (session_.Scene().gameMode)
    session_.Scene().gameMode->onGameEnded.Add(Ended::From<&ReplayFeeder::OnEnded>(this));
}

ReplayFeeder::~ReplayFeeder() {
  // The handler is bound to this object's address, so it must come off before the feeder is gone,
  // or a later game's end would call into freed memory.
  if (session_.Scene().gameMode)
    session_.Scene().gameMode->onGameEnded.Remove(Ended::From<&ReplayFeeder::OnEnded>(this));
}

// Freezes time, coins and state hash at the first end of the game. Later ends are ignored until
// Begin clears the flag, so what the scene does after the game cannot change the result.
void ReplayFeeder::OnEnded() {
  if (ended_) return;
  ended_ = true;
  const content::GameScene& scene = session_.Scene();
  endResult_ = {scene.gameMode->SurviveTime, scene.gameMode->CoinsThisGame(),
                GameStateHash(session_.Runtime(), scene)};
}

ReplayResult ReplayFeeder::Result() const {
  if (ended_) return endResult_;
  const content::GameScene& scene = session_.Scene();
  return {scene.gameMode->SurviveTime, scene.gameMode->CoinsThisGame(),
          GameStateHash(session_.Runtime(), scene)};
}

// Runs one session frame without counting it as a replay tick. The cues it raised are dropped, as
// nothing here plays them, and the session is told only after they are gone.
void ReplayFeeder::FrameTick(float seconds) {
  engine::Runtime& rt = session_.Runtime();
  engine::Gui::Clear();
  session_.Frame(seconds);
  rt.GetInterfaceCues().Clear();
  session_.CuesCleared();
}

// Rewinds playback and puts the header's recorded settings in place. Start and Restart both call
// it before pressing Play, because the seed goes to the next game to start. It uses the game mode
// unchecked, so Start must have found one first.
void ReplayFeeder::Begin() {
  const ReplayHeader& h = replay_.Header();
  const content::GameScene& scene = session_.Scene();
  engine::Runtime& rt = session_.Runtime();
  // A fresh reader over the same body is the rewind; the one in use may stand anywhere.
  reader_ = ReplayBodyReader(replay_.Body());
  plainLeft_ = 0;
  haveItem_ = false;
  done_ = false;
  ticks_ = 0;
  firstDiffering_ = 0;
  steer_ = 0;
  joyX_ = joyY_ = 0.0f;
  ended_ = false;
  rt.GetInput().SetScreenSize(h.screenWidth, h.screenHeight);
  rt.GetApplication().SetFocused(true);
  if (scene.uiController) {
    if (h.joystickSteering)
      scene.uiController->JoystickInputSelected();
    else
      scene.uiController->AreaInputSelected();
  }
  if (scene.adNetwork) {
    scene.adNetwork->SetVideoLength(h.adVideoSeconds);
    scene.adNetwork->SetLoadDelay(h.adLoadSeconds);
  }
  scene.gameMode->SetNextGameSeed(h.seed);
}

bool ReplayFeeder::Start(std::string& error) {
  const content::GameScene& scene = session_.Scene();
  if (!scene.gameMode || !scene.planeInput) {
    error = "the scene has no game to re-simulate";
    return false;
  }
  session_.Runtime().GetInput().SetScreenSize(replay_.Header().screenWidth, replay_.Header().screenHeight);
  FrameTick(kHeadlessFrame);
  Begin();
  // The menu takes Play once its first frames have run (and the policy is
  // accepted, in a data folder that has not yet).
  for (int i = 0; i < 600; ++i) {
    // The result is ignored on purpose: the button is there only when the policy is still to be
    // accepted.
    engine::ClickButton(session_.Runtime().GetScene(), "AcceptPolicyButton");
    if (engine::ClickButton(session_.Runtime().GetScene(), "PlayButton") == engine::ClickResult::Clicked) {
      // No frame follows the click here, so the cues it raised are dropped by hand. The first
      // recorded tick is left to Step.
      session_.Runtime().GetInterfaceCues().Clear();
      return true;
    }
    FrameTick(kHeadlessFrame);
  }
  error = "the menu never took Play";
  return false;
}

void ReplayFeeder::Restart() {
  const content::GameScene& scene = session_.Scene();
  engine::Runtime& rt = session_.Runtime();
  // Out of whatever the game stands in: a pause (quit to the menu), play or
  // its game-over popup (declined).
  if (engine::ClickButton(rt.GetScene(), "QuitToMenuButton") != engine::ClickResult::Clicked) {
    if (scene.gameMode->IsGameStarted) scene.gameMode->EndGameWithoutOffer();
    if (scene.uiController) scene.uiController->DeclineContinueClicked();
  }
  rt.GetScene().SetGamePaused(false);
  Begin();
  // Play as the menu's button runs it, past the moment the menu ignores taps
  // after a game.
  if (scene.uiController) scene.uiController->PlayClicked();
  rt.GetInterfaceCues().Clear();
}

// The steering side and joystick are set before each tick because the recording holds only their
// changes: a SteerLeft stays in force until another steering event comes.
void ReplayFeeder::GameTick(float seconds) {
  const content::GameScene& scene = session_.Scene();
  scene.planeInput->SetSteeringSide(steer_);
  if (scene.joystick) scene.joystick->SetExternalDirection({joyX_, joyY_});
  FrameTick(seconds);
  ++ticks_;
}

// Plays an item as its plain ticks, then its events. With plain = 3 and events {SteerLeft, Tick},
// three calls run ticks under the old steering, and the fourth turns left and runs tick four.
bool ReplayFeeder::Step() {
  if (done_) return false;
  std::string error;
  while (!haveItem_) {
    uint32_t plain = 0;
    if (!reader_.NextItem(plain, events_, error)) {
      done_ = true;
      return false;
    }
    plainLeft_ = plain;
    haveItem_ = true;
  }
  if (plainLeft_ > 0) {
    --plainLeft_;
    GameTick(kHeadlessFrame);
    return true;
  }
  // Cleared before the events run, so the next call reads a new item; events_ stays valid until
  // then.
  haveItem_ = false;
  engine::Runtime& rt = session_.Runtime();
  const content::GameScene& scene = session_.Scene();
  bool zero = false, checkpoint = false;
  uint32_t expected = 0;
  for (const ReplayEvent& e : events_) {
    switch (e.tag) {
      case ReplayTag::SteerNone:
        steer_ = 0;
        break;
      case ReplayTag::SteerLeft:
        steer_ = -1;
        break;
      case ReplayTag::SteerRight:
        steer_ = 1;
        break;
      case ReplayTag::Joystick:
        joyX_ = e.x;
        joyY_ = e.y;
        break;
      case ReplayTag::FocusOff:
        rt.GetApplication().SetFocused(false);
        break;
      case ReplayTag::FocusOn:
        rt.GetApplication().SetFocused(true);
        break;
      case ReplayTag::ZeroTick:
        zero = true;
        break;
      case ReplayTag::Click:
        engine::ClickButton(rt.GetScene(), e.name);
        break;
      case ReplayTag::Keys:
        if (auto* input = rt.GetInput().Headless())
          for (size_t k = 0; k < engine::kKeyCount; ++k)
            if (e.mask & (1u << k)) input->PressKey(static_cast<engine::Key>(k));
        break;
      case ReplayTag::Touch:
      case ReplayTag::TouchPixels:
        if (auto* input = rt.GetInput().Headless()) {
          engine::Touch t;
          t.phase = static_cast<engine::TouchPhase>(e.a);
          t.fingerId = e.b;
          t.position = {e.x, e.y};
          input->QueueTouch(t);
        }
        break;
      case ReplayTag::Screen:
        rt.GetInput().SetScreenSize(e.x, e.y);
        break;
      case ReplayTag::AdsReady:
        if (scene.adNetwork) scene.adNetwork->SetReady(e.a == 0 ? "rewarded" : "interstitial", e.b != 0);
        break;
      case ReplayTag::AdsNext:
        if (scene.adNetwork)
          scene.adNetwork->SetNextRewardedResult(e.a == 0 ? "finished" : e.a == 1 ? "skipped" : "failed");
        break;
      case ReplayTag::Checkpoint:
        // Only remembered here: the hash describes the state after the tick, which has not run
        // yet.
        checkpoint = true;
        expected = e.hash;
        break;
      case ReplayTag::Tick:
        GameTick(zero ? 0.0f : kHeadlessFrame);
        // Checkpoints keep the low 32 bits of the state hash, hence the cast. GameTick has already
        // counted this tick, so the number kept starts from 1, and 0 can mean no difference.
        if (checkpoint && static_cast<uint32_t>(GameStateHash(rt, scene)) != expected && firstDiffering_ == 0)
          firstDiffering_ = ticks_;
        return true;
      case ReplayTag::End:
        // Events before End in the same item have been applied by now, but no tick follows them.
        done_ = true;
        return false;
    }
  }
  return true;
}

}  // namespace contrail::app
