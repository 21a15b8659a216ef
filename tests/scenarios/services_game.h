// SPDX-License-Identifier: MIT
#pragma once
// The real game built in-process on a data folder of its own, driven frame by
// frame as the program's scripts drive it, for the adverts, game services and
// analytics checks that must react to what happens (a death, an open popup).

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/game_session.h"
#include "app/script_runner.h"
#include "core/event_channel.h"
#include "engine/button.h"
#include "engine/input.h"
#include "engine/runtime.h"
#include "engine/scene.h"
#include "game/game_mode.h"
#include "in_process_game.h"
#include "run_program.h"
#include "sdk/simulated_ad_network.h"
#include "ui/popup_controller.h"
#include "ui/popup_title.h"
#include "world/sound_manager.h"

namespace services_scenarios {

class ServicesGame : public scenarios::InProcessGame {
 public:
  /// `dir` holds the data folder ("data") and the trace; it is kept as it is,
  /// so a second game on the same folder is a relaunch.
  explicit ServicesGame(std::filesystem::path dir, const std::string& sceneFile = "")
      : InProcessGame(std::move(dir), 1, sceneFile) {}

  contrail::GameMode& Mode() { return *Scene().gameMode; }
  sdk::SimulatedAdNetwork& Ads() { return *Scene().adNetwork; }

  void PressBack() { Runtime().GetInput().Headless()->PressKey(engine::Key::Back); }

  bool IsOpen(contrail::PopupTitle title) const { return Scene().popupController->IsOpen(title); }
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
};

}  // namespace services_scenarios
