// SPDX-License-Identifier: MIT
#pragma once
// The real game built in-process on a data folder of its own, driven a frame
// at a time the way the program's scripts drive it, with its trace beside it.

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
#include "engine/button.h"
#include "engine/runtime.h"
#include "engine/scene.h"
#include "run_program.h"
#include "support/fresh_runtime.h"

namespace scenarios {

class InProcessGame {
 public:
  /// `dir` holds the data folder ("data") and the trace; it is kept as it is,
  /// so a second game on the same folder is a relaunch.
  InProcessGame(std::filesystem::path dir, uint64_t seed, const std::string& sceneFile)
      : dir_(std::move(dir)) {
    contrail::app::CommandLine cl = contrail::test::FreshSession::Headless(DataDir().string());
    cl.seed = seed;
    cl.scene = sceneFile;
    cl.trace = TracePath().string();
    session_ = std::make_unique<contrail::test::FreshSession>(cl);
  }
  InProcessGame(const InProcessGame&) = delete;
  InProcessGame& operator=(const InProcessGame&) = delete;

  engine::Runtime& Runtime() { return session_->Runtime(); }
  contrail::content::GameScene& Scene() { return session_->Scene(); }
  const contrail::content::GameScene& Scene() const { return session_->Scene(); }
  contrail::app::GameSession& Session() { return *session_; }
  double Time() const { return session_->Time(); }
  std::filesystem::path DataDir() const { return dir_ / "data"; }
  std::filesystem::path TracePath() const { return dir_ / "trace.jsonl"; }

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

  /// Clicks as a script's `click` does; a failure is a test failure.
  bool Click(const std::string& name) {
    const auto result = engine::ClickButton(Runtime().GetScene(), name);
    EXPECT_EQ(result, engine::ClickResult::Clicked) << name << " at t=" << Time();
    return result == engine::ClickResult::Clicked;
  }

  /// The trace so far (the writer flushes every line).
  std::vector<nlohmann::json> Trace() const {
    std::vector<nlohmann::json> lines;
    std::istringstream in(ReadFile(TracePath()));
    for (std::string line; std::getline(in, line);)
      if (!line.empty()) lines.push_back(nlohmann::json::parse(line));
    return lines;
  }

 private:
  std::filesystem::path dir_;
  std::unique_ptr<contrail::test::FreshSession> session_;
};

}  // namespace scenarios
