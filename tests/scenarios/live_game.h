#pragma once
// The real game built in-process, driven a frame at a time the way the
// program's scripts drive it, with its trace written beside it and the
// one-shot sounds, vibrations and bus events a test wants to count.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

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
#include "run_program.h"
#include "sdk/simulated_ad_network.h"
#include "world/sound_manager.h"

namespace scenarios {

struct Sound {
  std::string clip;
  float volume;
  double t;
};

class LiveGame {
 public:
  explicit LiveGame(const std::string& name, uint64_t seed = 1) : dir_(FreshDir("live-" + name)) {
    contrail::ResetAllChannelsForTests();
    contrail::SoundManager::ResetForTests();
    contrail::app::CommandLine cl;
    cl.headless = true;
    cl.dataDir = (dir_ / "data").string();
    cl.seed = seed;
    cl.trace = (dir_ / "trace.jsonl").string();
    session_ = std::make_unique<contrail::app::GameSession>(cl);
    Runtime().GetAudio().oneShots.Add(engine::Delegate<const engine::OneShot&>::From<&LiveGame::OnSound>(this));
    Runtime().GetApplication().listeners.Add(
        engine::Delegate<engine::AppEvent, const std::string&>::From<&LiveGame::OnApp>(this));
    contrail::GameEventsSystem<contrail::GameModeEvent, int32_t>::Instance().Subscribe(
        contrail::GameModeEvent::ScoreChanged, engine::Delegate<int32_t>::From<&LiveGame::OnScore>(this));
    contrail::GameEventsSystem<contrail::GameModeEvent, bool>::Instance().Subscribe(
        contrail::GameModeEvent::GameEnded, engine::Delegate<bool>::From<&LiveGame::OnGameEnded>(this));
    contrail::GameEventsSystem<contrail::GameModeEvent, bool>::Instance().Subscribe(
        contrail::GameModeEvent::GameStarted, engine::Delegate<bool>::From<&LiveGame::OnGameStarted>(this));
  }
  ~LiveGame() {
    session_.reset();
    contrail::ResetAllChannelsForTests();
    contrail::SoundManager::ResetForTests();
  }

  engine::Runtime& Runtime() { return session_->Runtime(); }
  contrail::content::GameScene& Scene() { return session_->Scene(); }
  contrail::app::GameSession& Session() { return *session_; }
  double Time() const { return session_->Time(); }

  void Frame() { session_->Frame(contrail::app::kHeadlessFrame); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  /// Frames until at least `seconds` more of game-loop time have passed, as `wait` does.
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
    const auto result = engine::ClickButton(Runtime().GetScene(), name);
    EXPECT_EQ(result, engine::ClickResult::Clicked) << name;
    return result == engine::ClickResult::Clicked;
  }
  void SetRewardedReady(bool ready) { Scene().adNetwork->SetReady("rewarded", ready); }

  /// Past the policy on a first launch, with Play pressed.
  void StartPlaying() {
    Wait(0.5);
    Click("AcceptPolicyButton");
    Wait(0.5);
    Click("PlayButton");
  }

  std::vector<nlohmann::json> Trace() const {
    std::vector<nlohmann::json> lines;
    std::istringstream in(ReadFile(dir_ / "trace.jsonl"));
    for (std::string line; std::getline(in, line);)
      if (!line.empty()) lines.push_back(nlohmann::json::parse(line));
    return lines;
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

  std::filesystem::path dir_;
  std::unique_ptr<contrail::app::GameSession> session_;
};

}  // namespace scenarios
