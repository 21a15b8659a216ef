// SPDX-License-Identifier: MIT
// Time per frame of the whole headless game loop (physics steps, hooks,
// routines, trigger delivery, the pilot's decision) with the game in play, at
// the default load and at the scaled ones.
//
//   contrail_frame_bench                         # all loads, 3 repetitions of 600 game seconds
//   CONTRAIL_BENCH_FRAMES=3600 contrail_frame_bench --benchmark_filter=default

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

#include "app/game_session.h"
#include "bench_game.h"
#include "engine/scene.h"

namespace {

using contrail::bench::BenchGame;
using contrail::bench::LoadStats;
using contrail::bench::Variant;

// Missiles come one every few seconds and the field fills over its refill
// cycles; a little play first means the timed frames see the load in play.
constexpr double kWarmUpSeconds = 20.0;

int64_t FramesPerRun() {
  const char* env = std::getenv("CONTRAIL_BENCH_FRAMES");
  const long n = env ? std::atol(env) : 0;
  return n > 0 ? n : 36000;  // 600 game seconds
}

double Percentile(std::vector<double>& sorted, double p) {
  if (sorted.empty()) return 0;
  const size_t i = std::min(sorted.size() - 1, static_cast<size_t>(p * (sorted.size() - 1) + 0.5));
  return sorted[i];
}

void BM_Frame(benchmark::State& state, Variant variant) {
  BenchGame game(variant);
  game.Play(kWarmUpSeconds);
  const int gamesBefore = game.GamesFinished();

  std::vector<double> frameUs;
  frameUs.reserve(static_cast<size_t>(state.max_iterations));
  LoadStats load;
  using Clock = std::chrono::steady_clock;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    game.Frame();
    const auto t1 = Clock::now();
    frameUs.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    load.Add(game.CurrentLoad());
  }

  std::sort(frameUs.begin(), frameUs.end());
  double sum = 0;
  for (double t : frameUs) sum += t;
  const double mean = frameUs.empty() ? 0 : sum / frameUs.size();
  state.counters["p10_us"] = Percentile(frameUs, 0.10);
  state.counters["p50_us"] = Percentile(frameUs, 0.50);
  state.counters["p90_us"] = Percentile(frameUs, 0.90);
  state.counters["p99_us"] = Percentile(frameUs, 0.99);
  state.counters["max_us"] = frameUs.empty() ? 0 : frameUs.back();
  state.counters["frames_per_wall_s"] = mean > 0 ? 1e6 / mean : 0;
  state.counters["x_realtime"] = mean > 0 ? 1e6 / mean / 60.0 : 0;
  state.counters["missiles_avg"] = load.AvgMissiles();
  state.counters["missiles_max"] = load.maxMissiles;
  state.counters["field_avg"] = load.AvgField();
  state.counters["field_max"] = load.maxField;
  state.counters["games"] = game.GamesFinished() - gamesBefore;
  // Everything the frame loop walks, pooled objects out of play included.
  state.counters["objects"] = static_cast<double>(game.Session().Runtime().GetScene().ObjectCount());
  state.counters["behaviours"] = static_cast<double>(game.Session().Runtime().GetScene().Behaviours().size());
}

void RegisterAll() {
  for (const Variant& v : contrail::bench::kVariants) {
    benchmark::RegisterBenchmark((std::string("BM_Frame/") + v.name).c_str(), BM_Frame, v)
        ->Iterations(FramesPerRun())
        ->Repetitions(3)
        ->Unit(benchmark::kMicrosecond);
  }
}

const int registered = (RegisterAll(), 0);

}  // namespace
