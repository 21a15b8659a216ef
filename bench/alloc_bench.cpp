// Heap allocations per frame with the game in play, in the steady state: after
// enough play that every pool has grown to what the load needs.
//
//   contrail_alloc_bench
//   CONTRAIL_ALLOC_STACKS=1 contrail_alloc_bench --benchmark_filter=default 2>stacks.txt

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "bench_game.h"
#include "counting_allocator.h"

namespace {

using contrail::bench::BenchGame;
using contrail::bench::CurrentAllocations;
using contrail::bench::Variant;

// Long enough for several games to have been lost and restarted, so the pools
// hold as many objects as a game puts out at once.
constexpr double kWarmUpSeconds = 120.0;

int64_t FramesPerRun() {
  const char* env = std::getenv("CONTRAIL_BENCH_FRAMES");
  const long n = env ? std::atol(env) : 0;
  return n > 0 ? n : 36000;
}

void BM_AllocationsPerFrame(benchmark::State& state, Variant variant) {
  BenchGame game(variant);
  game.Play(kWarmUpSeconds);
  const bool stacks = std::getenv("CONTRAIL_ALLOC_STACKS") != nullptr;

  uint64_t framesAllocating = 0, worstFrame = 0;
  const auto start = CurrentAllocations();
  if (stacks) contrail::bench::SetAllocationStacks(true);
  for (auto _ : state) {
    const uint64_t before = CurrentAllocations().mallocs;
    game.Frame();
    const uint64_t made = CurrentAllocations().mallocs - before;
    if (made) {
      ++framesAllocating;
      if (made > worstFrame) worstFrame = made;
    }
  }
  contrail::bench::SetAllocationStacks(false);
  const auto end = CurrentAllocations();
  const double frames = static_cast<double>(state.iterations());
  state.counters["news_per_frame"] = (end.news - start.news) / frames;
  state.counters["mallocs_per_frame"] = (end.mallocs - start.mallocs) / frames;
  state.counters["frames_allocating"] = static_cast<double>(framesAllocating);
  state.counters["worst_frame_mallocs"] = static_cast<double>(worstFrame);
}

void RegisterAll() {
  for (const Variant& v : contrail::bench::kVariants) {
    benchmark::RegisterBenchmark((std::string("BM_AllocationsPerFrame/") + v.name).c_str(),
                                 BM_AllocationsPerFrame, v)
        ->Iterations(FramesPerRun())
        ->Unit(benchmark::kMicrosecond);
  }
}

const int registered = (RegisterAll(), 0);

}  // namespace
