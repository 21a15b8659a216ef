// SPDX-License-Identifier: MIT
// The frame and the disk: the largest and the slowest frames in play while
// the game saves (every coin, every game's end) into a data folder on the
// disk. Run it under the slow-sync library to see a slow card or disk:
//
//   LD_PRELOAD=build/bench/libcontrail_slow_sync.so build/bench/contrail_disk_bench
//
// CONTRAIL_BENCH_SYNC_SAVES=1 writes the saves on the frame's own thread, as
// the game did before its disk writer, for comparison.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

#include "app/game_session.h"
#include "bench_game.h"
#include "engine/preferences.h"
#include "engine/runtime.h"

namespace {

using contrail::bench::BenchGame;
using contrail::bench::kDefault;

void BM_FrameTimeWithSaves(benchmark::State& state) {
  const int frames =
      std::getenv("CONTRAIL_BENCH_FRAMES") ? std::atoi(std::getenv("CONTRAIL_BENCH_FRAMES")) : 36000;
  const bool syncSaves = std::getenv("CONTRAIL_BENCH_SYNC_SAVES") != nullptr;
  for (auto _ : state) {
    BenchGame game(kDefault);
    if (syncSaves) {
      engine::Preferences& prefs = game.Session().Runtime().GetPreferences();
      prefs.Flush();
      prefs.SetWriter(nullptr);
    }
    game.Play(5.0);  // past the policy and the first save of a fresh folder, into play
    std::vector<double> times;
    times.reserve(static_cast<size_t>(frames));
    const int gamesBefore = game.GamesFinished();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) {
      const auto t0 = std::chrono::steady_clock::now();
      game.Frame();
      times.push_back(
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::sort(times.begin(), times.end());
    state.SetIterationTime(wall);
    state.counters["frame_max_ms"] = times.back();
    state.counters["frame_p999_ms"] = times[times.size() * 999 / 1000];
    state.counters["frame_p50_ms"] = times[times.size() / 2];
    state.counters["frames_over_16.7ms"] =
        static_cast<double>(times.end() - std::upper_bound(times.begin(), times.end(), 16.7));
    state.counters["games_ended"] = game.GamesFinished() - gamesBefore;
  }
}
BENCHMARK(BM_FrameTimeWithSaves)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
