// SPDX-License-Identifier: MIT
// Heap allocations per frame with the game in play, in the steady state: after
// enough play that every pool has grown to what the load needs.
//
// The frames that allocate are told apart: those in which a pool made a clone
// (a load peaking higher than before: growth, by design) or the frame after,
// where the new clone's start hooks run; those in which a game ended (its
// score is stored) or the frame after, where the pilot notes the result; and
// those in which the online services were called or answered (with
// CONTRAIL_BENCH_SERVER set); and the rest, the steady state, which should be
// none. Only the allocations of the thread that plays the frames count for
// them; the disk writer's and the network's (their own threads, which no
// frame waits for) are counted apart.
//
//   contrail_alloc_bench
//   CONTRAIL_BENCH_SERVER=http://127.0.0.1:8080 contrail_alloc_bench --benchmark_filter=online
//   CONTRAIL_ALLOC_STACKS=1 contrail_alloc_bench --benchmark_filter=default 2>stacks.txt
//
// With stacks on, each allocating frame's stacks are followed by a line
// "--- frame N: M allocations (pool growth, game end)" naming what happened
// in it, or "(steady)".

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/game_session.h"
#include "bench_game.h"
#include "core/pool.h"
#include "counting_allocator.h"
#include "game/game_mode.h"

namespace {

using contrail::bench::BenchGame;
using contrail::bench::CurrentAllocations;
using contrail::bench::OtherThreadsAllocations;
using contrail::bench::Variant;

// Long enough for several games to have been lost and restarted, so the pools
// hold as many objects as a game puts out at once.
constexpr double kWarmUpSeconds = 120.0;

int64_t FramesPerRun() {
  const char* env = std::getenv("CONTRAIL_BENCH_FRAMES");
  const long n = env ? std::atol(env) : 0;
  return n > 0 ? n : 36000;
}

bool GameRunning(BenchGame& game) {
  const contrail::GameMode* mode = game.Session().Scene().gameMode;
  return mode && mode->IsGameStarted;
}

// Written with write(2), which does not allocate, between the stacks.
void PrintFrameLine(uint64_t frame, uint64_t made, bool growth, bool gameEnd) {
  char line[128];
  const int n = std::snprintf(line, sizeof line, "--- frame %llu: %llu allocations (%s%s%s)\n",
                              static_cast<unsigned long long>(frame), static_cast<unsigned long long>(made),
                              growth ? "pool growth" : "", growth && gameEnd ? ", " : "",
                              gameEnd ? "game end" : (growth ? "" : "steady"));
  if (n > 0) (void)!write(2, line, static_cast<size_t>(n));
}

/// Calls sent and answers taken by the online services so far.
uint64_t OnlineCalls(BenchGame& game) {
  const contrail::app::OnlineService* online = game.Session().Online();
  return online ? online->AnswersTaken() + online->RequestsSent() : 0;
}

void BM_AllocationsPerFrame(benchmark::State& state, Variant variant, std::string server) {
  contrail::bench::NameFrameThread();
  BenchGame game(variant, 1, server);
  game.Play(kWarmUpSeconds);
  const bool stacks = std::getenv("CONTRAIL_ALLOC_STACKS") != nullptr;

  uint64_t framesAllocating = 0, worstFrame = 0, frame = 0;
  uint64_t growthFrames = 0, gameEndFrames = 0, answerFrames = 0, steadyFrames = 0;
  bool clonedBefore = false, endedBefore = false;  // in the frame before
  const auto start = CurrentAllocations();
  const auto othersAtStart = OtherThreadsAllocations();
  // Of the allocations made so far, those of the frame thread.
  auto frameThreadMallocs = [] { return CurrentAllocations().mallocs - OtherThreadsAllocations().mallocs; };
  if (stacks) contrail::bench::SetAllocationStacks(true);
  for (auto _ : state) {
    ++frame;
    const uint64_t clonesBefore = contrail::Pool::ClonesMade();
    const bool runningBefore = GameRunning(game);
    const uint64_t callsBefore = OnlineCalls(game);
    const uint64_t before = frameThreadMallocs();
    game.Frame();
    const uint64_t made = frameThreadMallocs() - before;
    const bool cloned = contrail::Pool::ClonesMade() != clonesBefore;
    const bool ended = runningBefore && !GameRunning(game);
    const bool growth = cloned || clonedBefore;
    const bool gameEnd = ended || endedBefore;
    // The online services were called or answered (a ticket, a post, a
    // check) in this frame's boundary.
    const bool answer = OnlineCalls(game) != callsBefore;
    clonedBefore = cloned;
    endedBefore = ended;
    if (made) {
      ++framesAllocating;
      if (made > worstFrame) worstFrame = made;
      growthFrames += growth;
      gameEndFrames += gameEnd;
      answerFrames += answer && !growth && !gameEnd;
      steadyFrames += !growth && !gameEnd && !answer;
      if (stacks) PrintFrameLine(frame, made, growth, gameEnd || answer);
    }
  }
  contrail::bench::SetAllocationStacks(false);
  const auto end = CurrentAllocations();
  const auto othersAtEnd = OtherThreadsAllocations();
  const uint64_t otherNews = othersAtEnd.news - othersAtStart.news;
  const uint64_t otherMallocs = othersAtEnd.mallocs - othersAtStart.mallocs;
  const double frames = static_cast<double>(state.iterations());
  state.counters["news_per_frame"] = (end.news - start.news - otherNews) / frames;
  state.counters["mallocs_per_frame"] = (end.mallocs - start.mallocs - otherMallocs) / frames;
  state.counters["other_threads_mallocs"] = static_cast<double>(otherMallocs);
  state.counters["frames_allocating"] = static_cast<double>(framesAllocating);
  // Of those: a pool made a clone (in this frame or the one before); a game
  // ended (likewise; a frame may be both); neither, the steady state.
  state.counters["frames_allocating_growth"] = static_cast<double>(growthFrames);
  state.counters["frames_allocating_game_end"] = static_cast<double>(gameEndFrames);
  if (!server.empty()) state.counters["frames_allocating_answer"] = static_cast<double>(answerFrames);
  state.counters["frames_allocating_steady"] = static_cast<double>(steadyFrames);
  state.counters["worst_frame_mallocs"] = static_cast<double>(worstFrame);
}

void RegisterAll() {
  for (const Variant& v : contrail::bench::kVariants) {
    benchmark::RegisterBenchmark((std::string("BM_AllocationsPerFrame/") + v.name).c_str(),
                                 BM_AllocationsPerFrame, v, std::string())
        ->Iterations(FramesPerRun())
        ->Unit(benchmark::kMicrosecond);
  }
  // With online scores on, against a contrail-server on this machine
  // (scripts/server): every game is played from a ticket and posted.
  if (const char* server = std::getenv("CONTRAIL_BENCH_SERVER"); server && *server)
    benchmark::RegisterBenchmark("BM_AllocationsPerFrame/default_online", BM_AllocationsPerFrame,
                                 contrail::bench::kDefault, std::string(server))
        ->Iterations(FramesPerRun())
        ->Unit(benchmark::kMicrosecond);
}

const int registered = (RegisterAll(), 0);

}  // namespace
