// SPDX-License-Identifier: MIT
// Replays' figures: bytes per minute of play for the autopilot's steering and
// for a twitchy player's (presses, and taps on the screen's halves), the
// recorder's cost per tick, and the time to re-simulate a 60 s and a 10 minute
// game in a program already running (the scene built afresh each time).
//
//   contrail_replay_bench
//
// The games are played in the default scene with a plane that does not die
// (its health raised), so one game lasts as long as asked while missiles,
// clouds and coins come and go as in any game.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/autopilot.h"
#include "app/frame_steps.h"
#include "app/game_session.h"
#include "app/replay_api.h"
#include "app/replay_watch.h"
#include "content/scene_builder.h"
#include "engine/button.h"
#include "engine/input.h"
#include "engine/press_area.h"
#include "engine/random.h"
#include "engine/runtime.h"
#include "engine/scene.h"
#include "game/game_mode.h"

namespace fs = std::filesystem;
using namespace contrail;

namespace {

using Clock = std::chrono::steady_clock;

std::string MakeFolder(const char* name) {
  std::string pattern = (fs::temp_directory_path() / (std::string(name) + "-XXXXXX")).string();
  return mkdtemp(pattern.data());
}

/// The bundled scene with a plane that outlives any game.
std::string UndyingScene(const std::string& folder) {
  nlohmann::json data = content::LoadSceneData(content::BundledScenePath());
  data["Player"]["Character"]["defaultHealth"] = 1000;
  const std::string path = folder + "/undying-scene.json";
  std::ofstream(path) << data.dump();
  return path;
}

/// A player who changes their mind every few ticks: by presses (as keys or a
/// held area do) or by taps on the screen's halves.
class Twitchy final : public app::FrameDriver {
 public:
  Twitchy(app::GameSession& s, bool touches) : session_(s), touches_(touches), random_(99) {}
  bool BeforeTick() override {
    if (--wait_ > 0) return true;
    wait_ = random_.Range(3, 15);
    const int side = random_.Range(-1, 2);
    auto& scene = session_.Scene();
    if (touches_) {
      auto* input = session_.Runtime().GetInput().Headless();
      if (held_ != 0) input->QueueTouch({0, engine::TouchPhase::Ended, Where(held_)});
      if (side != 0) input->QueueTouch({0, engine::TouchPhase::Began, Where(side)});
    } else {
      if (held_ < 0) scene.leftArea->Release();
      if (held_ > 0) scene.rightArea->Release();
      if (side < 0) scene.leftArea->Press();
      if (side > 0) scene.rightArea->Press();
    }
    held_ = side;
    return true;
  }

 private:
  static engine::Vec2 Where(int side) { return {side < 0 ? 100.0f : 440.0f, 400.0f}; }
  app::GameSession& session_;
  bool touches_;
  engine::Random random_;
  int wait_ = 0;
  int held_ = 0;
};

struct Recorded {
  std::vector<uint8_t> bytes;
  double recorderMicrosPerTick = 0;
};

enum class Player { Autopilot, TwitchyPresses, TwitchyTouches };

/// One game of `seconds`, recorded: its replay's bytes, or (`timeRecorder`)
/// the recorder's own share of a tick, measured in play with extra calls
/// that leave the replay useless.
Recorded Record(const std::string& scene, Player player, double seconds, bool timeRecorder) {
  const std::string folder = MakeFolder("contrail-replay-bench");
  std::ofstream(folder + "/prefs.json")
      << R"({"int":{"IsPolicySigned":1,"IsFirstLaunch":1},"float":{},"string":{}})";
  app::CommandLine cl;
  cl.headless = true;
  cl.dataDir = folder;
  cl.scene = scene;
  cl.seed = 5;
  cl.recordReplays = false;
  Recorded out;
  {
    app::GameSession session(cl);
    app::HeadlessFrontEnd headless;
    app::Autopilot pilot(session, 1);
    Twitchy twitchy(session, player == Player::TwitchyTouches);
    app::FrameDriver* driver =
        player == Player::Autopilot ? static_cast<app::FrameDriver*>(&pilot) : &twitchy;
    for (int i = 0; i < 10; ++i) app::RunFrame(session, headless);
    engine::ClickButton(session.Runtime().GetScene(), "PlayButton");
    while (session.Scene().gameMode->SurviveTime < seconds) app::RunFrame(session, headless, driver);
    if (timeRecorder) {
      const auto start = Clock::now();
      constexpr int kCalls = 20000;
      for (int i = 0; i < kCalls; ++i) {
        session.Recorder()->BeforeTick(app::kHeadlessFrame);
        session.Recorder()->AfterTick();
      }
      out.recorderMicrosPerTick =
          std::chrono::duration<double, std::micro>(Clock::now() - start).count() / kCalls;
    }
    session.Recorder()->SessionEnds();
    out.bytes = session.Recorder()->Last();
  }
  std::error_code ec;
  fs::remove_all(folder, ec);
  return out;
}

double ResimMillis(const std::vector<uint8_t>& bytes, const std::string& scene, bool& same) {
  app::ParsedReplay replay;
  std::string error;
  if (!app::ParseReplay(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), replay,
                        error)) {
    std::fprintf(stderr, "replay_bench: %s\n", error.c_str());
    std::exit(1);
  }
  app::ResimOptions options;
  options.scenePath = scene;
  std::vector<double> times;
  for (int i = 0; i < 5; ++i) {
    const auto start = Clock::now();
    const app::ResimOutcome out = app::Resimulate(replay, options);
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    same = out.same && out.error.empty();
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

/// The watch screen's seeks in a game: to its end from its start, and back
/// to its middle from there (each re-simulates from the game's start).
void Seeks(const std::vector<uint8_t>& bytes, const std::string& scene, double seconds) {
  app::ParsedReplay replay;
  std::string error;
  app::ParseReplay(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), replay,
                   error);
  const std::string folder = MakeFolder("contrail-replay-bench-watch");
  app::CommandLine cl;
  cl.headless = true;
  cl.dataDir = folder;
  cl.scene = scene;
  cl.recordReplays = false;
  {
    app::GameSession session(cl);
    app::ReplayWatch watch(session, replay);
    if (!watch.Start(error)) {
      std::fprintf(stderr, "replay_bench: %s\n", error.c_str());
      std::exit(1);
    }
    watch.SeekTo(watch.TicksInAll());
    const double toEnd = watch.LastSeekMillis();
    watch.SeekTo(watch.TicksInAll() / 2);
    const double toMiddle = watch.LastSeekMillis();
    std::printf("seeking in a %.0f s game: to its end %.1f ms, back to its middle %.1f ms\n", seconds, toEnd,
                toMiddle);
  }
  std::error_code ec;
  fs::remove_all(folder, ec);
}

}  // namespace

int main() {
  const std::string folder = MakeFolder("contrail-replay-bench-scene");
  const std::string scene = UndyingScene(folder);
  const struct {
    const char* name;
    Player player;
  } players[] = {{"autopilot", Player::Autopilot},
                 {"twitchy presses", Player::TwitchyPresses},
                 {"twitchy taps", Player::TwitchyTouches}};
  std::printf("%-16s %8s %10s %12s %14s\n", "player", "minutes", "bytes", "bytes/min", "recorder us/tick");
  for (const auto& p : players) {
    const Recorded timed = Record(scene, p.player, 60.0, true);
    const Recorded game = Record(scene, p.player, 600.0, false);
    std::printf("%-16s %8.1f %10zu %12.0f %14.2f\n", p.name, 10.0, game.bytes.size(),
                game.bytes.size() / 10.0, timed.recorderMicrosPerTick);
  }
  // A game of a few ticks: what building the scene and starting costs alone.
  for (double seconds : {0.05, 60.0, 600.0}) {
    const Recorded game = Record(scene, Player::Autopilot, seconds, false);
    bool same = false;
    const double ms = ResimMillis(game.bytes, scene, same);
    std::printf("re-simulating a %.2f s game: %.1f ms (median of 5, scene built each time), %s\n", seconds,
                ms, same ? "same" : "DIFFERS");
    if (seconds >= 600.0) Seeks(game.bytes, scene, seconds);
  }
  std::error_code ec;
  fs::remove_all(folder, ec);
  return 0;
}
