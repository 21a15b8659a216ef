// SPDX-License-Identifier: MIT
// Verifying replays, as a score server's worker does: warm (one
// ReplayVerifier keeps its built game and plays replay after replay) and
// cold (Resimulate builds a game for each), on one core, for a game of about
// a minute and one of about ten. The games are the autopilot's own, played
// to a natural end and recorded as the game records every game: the minute
// is the first autopilot game of 55 to 70 s over seeds from 1; for the ten
// minutes the plane is given the health to last (a copy of the scene with the
// player's health raised to 17), and its first game of 540 to 720 s is taken.
// Each benchmark reports the game's length, verifications per second of one
// core, and whether every verification came out as recorded.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "app/autopilot.h"
#include "app/game_session.h"
#include "app/replay_api.h"
#include "content/scene_builder.h"

namespace fs = std::filesystem;

namespace {

using contrail::app::ParsedReplay;

std::string TempDir(const char* stem) {
  std::string pattern = (fs::temp_directory_path() / (std::string(stem) + "-XXXXXX")).string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
  return pattern;
}

/// The bundled scene with the player's health raised to `health`.
std::string SceneWithHealth(int health) {
  nlohmann::json data = contrail::content::LoadSceneData(contrail::content::BundledScenePath());
  data.at("Player").at("Character").at("defaultHealth") = health;
  static const std::string dir = TempDir("contrail-replay-bench-scenes");
  const std::string path = dir + "/health-" + std::to_string(health) + ".json";
  std::ofstream(path) << data.dump(2) << "\n";
  return path;
}

struct Recorded {
  ParsedReplay replay;
  std::string scene;  // empty: the bundled one
  double seconds = 0;
};

/// The first autopilot game of `atLeast` to `atMost` s, over seeds from 1.
Recorded Record(double atLeast, double atMost, const std::string& scene) {
  for (uint64_t seed = 1; seed < 200; ++seed) {
    const std::string dir = TempDir("contrail-replay-bench-data");
    contrail::app::CommandLine cl;
    cl.headless = true;
    cl.seed = seed;
    cl.dataDir = dir;
    cl.scene = scene;
    bool found = false;
    Recorded r;
    r.scene = scene;
    {
      contrail::app::GameSession session(cl);
      contrail::app::Autopilot pilot(session, 1);
      for (long frame = 0; frame < 60L * 60 * 30 && !pilot.Done(); ++frame) pilot.Step();
      const double lasted = pilot.Results().empty() ? 0.0 : pilot.Results().back().surviveTime;
      found = lasted >= atLeast && lasted <= atMost;
    }
    // The disk writer's thread writes the replay: it is on the disk once the
    // session is gone.
    if (found) {
      std::string bytes, error;
      if (!contrail::app::ReadReplayFile(dir + "/replays/last.replay", bytes, error) ||
          !contrail::app::ParseReplay(bytes, r.replay, error))
        throw std::runtime_error("the recorded game's replay cannot be read: " + error);
      r.seconds = r.replay.Header().result.surviveSeconds;
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
    if (found) return r;
  }
  throw std::runtime_error("no autopilot game lasted long enough");
}

const Recorded& Game(bool tenMinutes) {
  static std::map<bool, Recorded> games;
  auto it = games.find(tenMinutes);
  if (it == games.end())
    it = games
             .emplace(tenMinutes,
                      tenMinutes ? Record(540.0, 720.0, SceneWithHealth(17)) : Record(55.0, 70.0, ""))
             .first;
  return it->second;
}

void Report(benchmark::State& state, const Recorded& game, long verified, long same) {
  state.counters["game_s"] = game.seconds;
  state.counters["verifications_per_s_per_core"] =
      benchmark::Counter(static_cast<double>(verified), benchmark::Counter::kIsRate);
  state.counters["all_same"] = same == verified ? 1 : 0;
}

void BM_VerifyWarm(benchmark::State& state, bool tenMinutes) {
  const Recorded& game = Game(tenMinutes);
  contrail::app::ResimOptions options;
  options.scenePath = game.scene;
  contrail::app::ReplayVerifier verifier(options);
  if (!verifier.BuildError().empty()) {
    state.SkipWithError(verifier.BuildError().c_str());
    return;
  }
  verifier.Verify(game.replay);  // the first after the build, left out
  long verified = 0, same = 0;
  for (auto _ : state) {
    const contrail::app::ResimOutcome out = verifier.Verify(game.replay);
    ++verified;
    same += out.same ? 1 : 0;
  }
  Report(state, game, verified, same);
}

void BM_VerifyCold(benchmark::State& state, bool tenMinutes) {
  const Recorded& game = Game(tenMinutes);
  contrail::app::ResimOptions options;
  options.scenePath = game.scene;
  long verified = 0, same = 0;
  for (auto _ : state) {
    const contrail::app::ResimOutcome out = contrail::app::Resimulate(game.replay, options);
    ++verified;
    same += out.same ? 1 : 0;
  }
  Report(state, game, verified, same);
}

BENCHMARK_CAPTURE(BM_VerifyWarm, minute, false)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(BM_VerifyCold, minute, false)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(BM_VerifyWarm, ten_minutes, true)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(BM_VerifyCold, ten_minutes, true)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
