// Re-simulating a replay: a fresh headless session in a data folder of its
// own, the game started from the replay's seed, and every tick fed what the
// recorded one read.

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/frame_steps.h"
#include "app/game_session.h"
#include "app/replay_api.h"
#include "app/replay_state.h"
#include "content/scene_builder.h"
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

namespace fs = std::filesystem;

namespace contrail::app {

namespace {

std::string Hex(uint64_t v) {
  char text[17];
  std::snprintf(text, sizeof text, "%016" PRIx64, v);
  return text;
}

/// A folder of the re-simulation's own, removed with it.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::error_code ec;
    std::string pattern = (fs::temp_directory_path(ec) / "contrail-replay-XXXXXX").string();
    if (char* made = mkdtemp(pattern.data())) path_ = made;
  }
  ~ScratchFolder() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

/// The game's end as the re-simulation saw it.
struct EndWatch {
  engine::Runtime* runtime = nullptr;
  const content::GameScene* scene = nullptr;
  bool ended = false;
  ReplayResult result;
  void OnEnded() {
    if (ended) return;
    ended = true;
    result.surviveSeconds = scene->gameMode->SurviveTime;
    result.coins = scene->gameMode->CoinsThisGame();
    result.stateHash = GameStateHash(*runtime, *scene);
  }
};

class Resimulation {
 public:
  Resimulation(GameSession& session, const ReplayHeader& header)
      : session_(session), rt_(session.Runtime()), scene_(session.Scene()), header_(header) {}

  bool Start(std::string& error) {
    if (!scene_.gameMode || !scene_.planeInput) {
      error = "the scene has no game to re-simulate";
      return false;
    }
    rt_.GetInput().SetScreenSize(header_.screenWidth, header_.screenHeight);
    Tick(kHeadlessFrame);
    if (scene_.uiController) {
      if (header_.joystickSteering)
        scene_.uiController->JoystickInputSelected();
      else
        scene_.uiController->AreaInputSelected();
    }
    if (scene_.adNetwork) {
      scene_.adNetwork->SetVideoLength(header_.adVideoSeconds);
      scene_.adNetwork->SetLoadDelay(header_.adLoadSeconds);
    }
    watch_.runtime = &rt_;
    watch_.scene = &scene_;
    scene_.gameMode->onGameEnded.Add(engine::Delegate<>::From<&EndWatch::OnEnded>(&watch_));
    scene_.gameMode->SetNextGameSeed(header_.seed);
    // The menu takes Play once its first frames have run.
    for (int i = 0; i < 600; ++i) {
      if (engine::ClickButton(rt_.GetScene(), "PlayButton") == engine::ClickResult::Clicked) {
        rt_.GetInterfaceCues().Clear();
        return true;
      }
      Tick(kHeadlessFrame);
    }
    error = "the menu never took Play";
    return false;
  }

  ~Resimulation() {
    if (scene_.gameMode)
      scene_.gameMode->onGameEnded.Remove(engine::Delegate<>::From<&EndWatch::OnEnded>(&watch_));
  }

  void Run(const ParsedReplay& replay, ResimOutcome& out) {
    ReplayBodyReader reader(replay.Body());
    std::vector<ReplayEvent> events;
    events.reserve(16);
    uint32_t plain = 0;
    std::string error;
    while (reader.NextItem(plain, events, error)) {
      for (uint32_t k = 0; k < plain; ++k) GameTick(kHeadlessFrame, out);
      bool zero = false;
      bool checkpoint = false;
      uint32_t expected = 0;
      for (const ReplayEvent& e : events) {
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
            rt_.GetApplication().SetFocused(false);
            break;
          case ReplayTag::FocusOn:
            rt_.GetApplication().SetFocused(true);
            break;
          case ReplayTag::ZeroTick:
            zero = true;
            break;
          case ReplayTag::Click:
            engine::ClickButton(rt_.GetScene(), e.name);
            break;
          case ReplayTag::Keys:
            if (auto* input = rt_.GetInput().Headless())
              for (size_t k = 0; k < engine::kKeyCount; ++k)
                if (e.mask & (1u << k)) input->PressKey(static_cast<engine::Key>(k));
            break;
          case ReplayTag::TouchPixels:  // the reader hands these over as Touch
          case ReplayTag::Touch:
            if (auto* input = rt_.GetInput().Headless()) {
              engine::Touch t;
              t.phase = static_cast<engine::TouchPhase>(e.a);
              t.fingerId = e.b;
              t.position = {e.x, e.y};
              input->QueueTouch(t);
            }
            break;
          case ReplayTag::Screen:
            rt_.GetInput().SetScreenSize(e.x, e.y);
            break;
          case ReplayTag::AdsReady:
            if (scene_.adNetwork)
              scene_.adNetwork->SetReady(e.a == 0 ? "rewarded" : "interstitial", e.b != 0);
            break;
          case ReplayTag::AdsNext:
            if (scene_.adNetwork)
              scene_.adNetwork->SetNextRewardedResult(e.a == 0   ? "finished"
                                                      : e.a == 1 ? "skipped"
                                                                 : "failed");
            break;
          case ReplayTag::Checkpoint:
            checkpoint = true;
            expected = e.hash;
            break;
          case ReplayTag::Tick:
            GameTick(zero ? 0.0f : kHeadlessFrame, out);
            if (checkpoint && static_cast<uint32_t>(GameStateHash(rt_, scene_)) != expected &&
                out.firstDifferingTick == 0)
              out.firstDifferingTick = out.ticks;
            break;
          case ReplayTag::End:
            break;
        }
      }
    }
    out.result = watch_.ended ? watch_.result
                              : ReplayResult{scene_.gameMode->SurviveTime, scene_.gameMode->CoinsThisGame(),
                                             GameStateHash(rt_, scene_)};
    if (!(out.result == header_.result) && out.firstDifferingTick == 0) out.firstDifferingTick = out.ticks;
    out.same = out.firstDifferingTick == 0;
  }

 private:
  void Tick(float seconds) {
    engine::Gui::Clear();
    session_.Frame(seconds);
    rt_.GetInterfaceCues().Clear();
    session_.CuesCleared();
  }

  /// One tick of the game: what the recorded tick's physics steps read is
  /// held first, whatever a replayed touch did to it in the tick before.
  void GameTick(float seconds, ResimOutcome& out) {
    scene_.planeInput->SetSteeringSide(steer_);
    if (scene_.joystick) scene_.joystick->SetExternalDirection({joyX_, joyY_});
    Tick(seconds);
    ++out.ticks;
  }

  GameSession& session_;
  engine::Runtime& rt_;
  const content::GameScene& scene_;
  const ReplayHeader& header_;
  EndWatch watch_;
  int steer_ = 0;
  float joyX_ = 0.0f, joyY_ = 0.0f;
};

}  // namespace

bool ReplayFitsThisGame(const ReplayHeader& header, std::string_view designerData, std::string& error) {
  const uint64_t here = ReplayDataHash(designerData, header.joystickSteering);
  if (header.gameVersion == CONTRAIL_VERSION && header.dataHash == here) return true;
  error = "the replay was made by contrail " + header.gameVersion + " with designer data " +
          Hex(header.dataHash) + "; this is contrail " CONTRAIL_VERSION " with designer data " + Hex(here);
  return false;
}

ResimOutcome Resimulate(const ParsedReplay& replay, const ResimOptions& options) {
  ResimOutcome out;
  const ReplayHeader& header = replay.Header();
  std::string designerData;
  try {
    designerData =
        content::LoadSceneData(options.scenePath.empty() ? content::BundledScenePath() : options.scenePath)
            .dump();
  } catch (const content::SceneDataError& e) {
    out.error = e.what();
    return out;
  }
  if (!ReplayFitsThisGame(header, designerData, out.error)) return out;

  ScratchFolder folder;
  if (folder.Path().empty()) {
    out.error = "cannot make a folder for the re-simulation";
    return out;
  }
  // A returning player's preferences: no policy to accept, no first launch.
  std::ofstream(fs::path(folder.Path()) / "prefs.json")
      << R"({"int":{"IsPolicySigned":1,"IsFirstLaunch":1,"MusicOn":1,"SoundsOn":1,"VibroOn":1},"float":{},"string":{}})";
  CommandLine cl;
  cl.headless = true;
  cl.dataDir = folder.Path();
  cl.seed = header.seed;
  cl.scene = options.scenePath;
  cl.trace = options.tracePath;
  cl.recordReplays = false;
  try {
    GameSession session(cl);
    Resimulation sim(session, header);
    if (!sim.Start(out.error)) return out;
    sim.Run(replay, out);
    session.CheckTrace();
  } catch (const SetupError& e) {
    out.error = e.what();
  } catch (const OutputError& e) {
    out.error = e.what();
    out.outputFailed = true;
  }
  return out;
}

std::string ResimLine(const ResimOutcome& outcome) {
  char text[160];
  std::snprintf(text, sizeof text, "replay: survived %.2f s, coins %d, state %s: ",
                static_cast<double>(outcome.result.surviveSeconds), outcome.result.coins,
                Hex(outcome.result.stateHash).c_str());
  std::string line = text;
  if (outcome.same) return line + "same";
  return line + "differs at frame " + std::to_string(outcome.firstDifferingTick);
}

}  // namespace contrail::app
