#pragma once
// The real game built in-process on a data folder of its own, driven frame by
// frame as the program's scripts drive it, for the adverts, game services and
// analytics checks that must react to what happens (a death, an open popup).

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/game_session.h"
#include "app/script_runner.h"
#include "core/event_channel.h"
#include "engine/button.h"
#include "engine/input.h"
#include "engine/runtime.h"
#include "engine/scene.h"
#include "game/game_mode.h"
#include "run_program.h"
#include "sdk/simulated_ad_network.h"
#include "ui/popup_controller.h"
#include "ui/popup_title.h"
#include "world/sound_manager.h"

namespace services_scenarios {

class ServicesGame {
 public:
  /// `dir` holds the data folder ("data") and the trace; it is kept as it is,
  /// so a second game on the same folder is a relaunch.
  explicit ServicesGame(std::filesystem::path dir, const std::string& sceneFile = "") : dir_(std::move(dir)) {
    contrail::ResetAllChannelsForTests();
    contrail::SoundManager::ResetForTests();
    contrail::app::CommandLine cl;
    cl.headless = true;
    cl.dataDir = (dir_ / "data").string();
    cl.scene = sceneFile;
    cl.trace = TracePath().string();
    session_ = std::make_unique<contrail::app::GameSession>(cl);
  }
  ~ServicesGame() {
    session_.reset();
    contrail::ResetAllChannelsForTests();
    contrail::SoundManager::ResetForTests();
  }
  ServicesGame(const ServicesGame&) = delete;
  ServicesGame& operator=(const ServicesGame&) = delete;

  contrail::content::GameScene& Scene() { return session_->Scene(); }
  contrail::app::GameSession& Session() { return *session_; }
  contrail::GameMode& Mode() { return *Scene().gameMode; }
  sdk::SimulatedAdNetwork& Ads() { return *Scene().adNetwork; }
  double Time() const { return session_->Time(); }
  std::filesystem::path DataDir() const { return dir_ / "data"; }

  void Frame() { session_->Frame(contrail::app::kHeadlessFrame); }
  void Wait(double seconds) {
    const double end = Time() + seconds;
    while (Time() + 1e-9 < end) Frame();
  }
  /// Frames until `done()` holds or `seconds` pass; whether it held.
  template <class Done>
  bool WaitUntil(Done done, double seconds) {
    const double end = Time() + seconds;
    while (!done()) {
      if (Time() >= end) return false;
      Frame();
    }
    return true;
  }

  bool Click(const std::string& name) {
    const auto result = engine::ClickButton(session_->Runtime().GetScene(), name);
    EXPECT_EQ(result, engine::ClickResult::Clicked) << name << " at t=" << Time();
    return result == engine::ClickResult::Clicked;
  }
  void PressBack() { session_->Runtime().GetInput().Headless()->PressKey(engine::Key::Back); }

  bool IsOpen(contrail::PopupTitle title) const { return session_->Scene().popupController->IsOpen(title); }
  bool GameOverShown() const {
    return IsOpen(contrail::PopupTitle::GameOver) || IsOpen(contrail::PopupTitle::Restart);
  }
  /// Plays on (no steering) until the plane is down and a game-over popup is up.
  bool WaitForGameOver(double seconds = 240) {
    return WaitUntil([&] { return !Mode().IsGameStarted && GameOverShown(); }, seconds);
  }

  /// A first launch past the policy, on the menu.
  void AcceptPolicy() {
    Wait(0.5);
    Click("AcceptPolicyButton");
    Wait(0.5);
  }

  /// The trace so far (the writer flushes every line).
  std::vector<nlohmann::json> Trace() const {
    std::vector<nlohmann::json> lines;
    std::istringstream in(scenarios::ReadFile(TracePath()));
    for (std::string line; std::getline(in, line);)
      if (!line.empty()) lines.push_back(nlohmann::json::parse(line));
    return lines;
  }

 private:
  std::filesystem::path TracePath() const { return dir_ / "trace.jsonl"; }

  std::filesystem::path dir_;
  std::unique_ptr<contrail::app::GameSession> session_;
};

}  // namespace services_scenarios
