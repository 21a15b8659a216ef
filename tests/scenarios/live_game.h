// SPDX-License-Identifier: MIT
#pragma once
// The real game built in-process, driven a frame at a time the way the
// program's scripts drive it, with its trace written beside it and the
// one-shot sounds, vibrations and bus events a test wants to count.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/game_session.h"
#include "app/script_runner.h"
#include "core/event_channel.h"
#include "core/game_events_system.h"
#include "core/game_mode_event.h"
#include "engine/application.h"
#include "engine/audio.h"
#include "engine/audio_clip.h"
#include "engine/button.h"
#include "engine/runtime.h"
#include "engine/scene.h"
#include "engine/scene_object.h"
#include "in_process_game.h"
#include "run_program.h"
#include "sdk/simulated_ad_network.h"
#include "world/sound_manager.h"

namespace scenarios {

struct Sound {
  std::string clip;
  float volume;
  double t;
};

class LiveGame : public InProcessGame {
 public:
  explicit LiveGame(const std::string& name, uint64_t seed = 1)
      : InProcessGame(FreshDir("live-" + name), seed, "") {
    Runtime().GetAudio().oneShots.Add(
        engine::Delegate<const engine::OneShot&>::From<&LiveGame::OnSound>(this));
    Runtime().GetApplication().listeners.Add(
        engine::Delegate<engine::AppEvent, const std::string&>::From<&LiveGame::OnApp>(this));
    contrail::GameEventsSystem<contrail::GameModeEvent, int32_t>::Instance().Subscribe(
        contrail::GameModeEvent::ScoreChanged, engine::Delegate<int32_t>::From<&LiveGame::OnScore>(this));
    contrail::GameEventsSystem<contrail::GameModeEvent, bool>::Instance().Subscribe(
        contrail::GameModeEvent::GameEnded, engine::Delegate<bool>::From<&LiveGame::OnGameEnded>(this));
    contrail::GameEventsSystem<contrail::GameModeEvent, bool>::Instance().Subscribe(
        contrail::GameModeEvent::GameStarted, engine::Delegate<bool>::From<&LiveGame::OnGameStarted>(this));
  }
  void SetRewardedReady(bool ready) { Scene().adNetwork->SetReady("rewarded", ready); }

  /// Past the policy on a first launch, with Play pressed.
  void StartPlaying() {
    Wait(0.5);
    Click("AcceptPolicyButton");
    Wait(0.5);
    Click("PlayButton");
  }

  std::vector<Sound> sounds;
  int vibrations = 0;
  int scoreRaises = 0;
  int32_t lastScore = -1;
  int gameEnded = 0;
  int gameStarted = 0;

 private:
  void OnSound(const engine::OneShot& s) { sounds.push_back({s.clip.name, s.volume, Time()}); }
  void OnApp(engine::AppEvent e, const std::string&) {
    if (e == engine::AppEvent::Vibrate) ++vibrations;
  }
  void OnScore(int32_t score) {
    ++scoreRaises;
    lastScore = score;
  }
  void OnGameEnded(bool) { ++gameEnded; }
  void OnGameStarted(bool) { ++gameStarted; }
};

}  // namespace scenarios
