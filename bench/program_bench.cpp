// SPDX-License-Identifier: MIT
// The program as a player or a tool starts it, one process per measurement:
// time from process start to the end of the first frame, peak resident
// memory, and frames per wall second of `contrail --headless --autopilot
// --max-seconds 600` (the same figure the peer prints).
//
//   contrail_program_bench
//   xvfb-run -s "-screen 0 540x960x24" contrail_program_bench --benchmark_filter=Desktop

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_game.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using contrail::bench::Variant;

struct Child {
  pid_t pid = -1;
  int out = -1;  // read end of the child's standard output
};

std::string FreshDataDir(const fs::path& root = fs::temp_directory_path()) {
  std::string pattern = (root / "contrail-bench-run.XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a data folder in " + root.string());
  return pattern;
}

// Where the whole runs keep their data. Every coin saves the preferences with
// two syncs to the disk, and the time a sync takes is the disk's, not the
// game's (from a tenth of a millisecond to several): the runs that are timed
// against the peer, which saves nothing, keep their data in memory (tmpfs)
// where there is one. CONTRAIL_BENCH_RUN_DIR chooses another folder, e.g. one
// on the disk to see what the syncs cost.
fs::path RunDataRoot() {
  if (const char* dir = std::getenv("CONTRAIL_BENCH_RUN_DIR"); dir && *dir) return dir;
  std::error_code ec;
  if (fs::is_directory("/dev/shm", ec) && access("/dev/shm", W_OK) == 0) return "/dev/shm";
  return fs::temp_directory_path();
}

Child Spawn(const std::vector<std::string>& args, bool captureOut) {
  int fds[2] = {-1, -1};
  if (captureOut && pipe(fds) != 0) throw std::runtime_error("pipe failed");
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    const int devnull = open("/dev/null", O_RDWR);
    dup2(captureOut ? fds[1] : devnull, 1);
    dup2(devnull, 2);
    dup2(devnull, 0);
    if (captureOut) {
      close(fds[0]);
      close(fds[1]);
    }
    execv(argv[0], argv.data());
    _exit(127);
  }
  if (captureOut) close(fds[1]);
  return {pid, captureOut ? fds[0] : -1};
}

// Peak resident memory of the child, in MB, and its exit status.
struct Ended {
  double peakMb = 0;
  int status = -1;
};

Ended Reap(const Child& c) {
  if (c.out >= 0) {
    char buf[4096];
    while (read(c.out, buf, sizeof buf) > 0) {
    }
    close(c.out);
  }
  int status = 0;
  rusage usage{};
  wait4(c.pid, &status, 0, &usage);
  return {usage.ru_maxrss / 1024.0, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

std::vector<std::string> Headless(const std::string& dataDir) {
  return {CONTRAIL_BINARY, "--headless", "--data-dir", dataDir};
}

// From just before the process is made to the arrival of the `state` line the
// script writes after its first frame: loading, building the scene, one frame.
void BM_StartupToFirstFrame(benchmark::State& state) {
  const std::string scriptDir = FreshDataDir();
  const std::string script = scriptDir + "/first_frame.txt";
  std::ofstream(script) << "frames 1\nstate\n";
  double peak = 0;
  for (auto _ : state) {
    const std::string dataDir = FreshDataDir();  // a first launch, the slower one
    auto args = Headless(dataDir);
    args.insert(args.end(), {"--script", script, "--trace", "-"});
    const auto t0 = Clock::now();
    Child c = Spawn(args, true);
    // Read until the first line: it is the state line (flushed at once).
    char ch;
    while (read(c.out, &ch, 1) == 1 && ch != '\n') {
    }
    const auto t1 = Clock::now();
    const Ended e = Reap(c);
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    if (e.status != 0) state.SkipWithError("the program failed");
    peak = e.peakMb;
    fs::remove_all(dataDir);
  }
  fs::remove_all(scriptDir);
  state.counters["peak_rss_mb"] = peak;
}
BENCHMARK(BM_StartupToFirstFrame)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

// A whole run of 600 game seconds, as the peer's run: frames per wall second
// including start-up, and the peak resident memory of the run.
void BM_HeadlessRun600(benchmark::State& state, Variant variant) {
  const std::string scene = contrail::bench::ScenePathFor(variant);
  double peak = 0, wall = 0;
  const fs::path root = RunDataRoot();
  state.SetLabel("data in " + root.string());
  for (auto _ : state) {
    const std::string dataDir = FreshDataDir(root);
    auto args = Headless(dataDir);
    args.insert(args.end(),
                {"--autopilot", "--games", "1000000000", "--max-seconds", "600", "--scene", scene});
    const auto t0 = Clock::now();
    const Ended e = Reap(Spawn(args, false));
    wall = std::chrono::duration<double>(Clock::now() - t0).count();
    state.SetIterationTime(wall);
    if (e.status != 0) state.SkipWithError("the program failed");
    peak = e.peakMb;
    fs::remove_all(dataDir);
  }
  state.counters["frames_per_wall_s"] = 36000.0 / wall;
  state.counters["x_realtime"] = 600.0 / wall;
  state.counters["peak_rss_mb"] = peak;
}

// The desktop game in play under a display (Xvfb with Mesa's software
// renderer): its peak resident memory, beside that of a bare window of the
// same size that only clears the screen, through the same libraries and
// driver, measured in the same run (the driver's own share, Mesa's LLVM
// above all, is no part of the game's). Skipped with no display; run it from
// a build with the desktop front end.
void BM_DesktopPeakMemory(benchmark::State& state) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("no DISPLAY: run under xvfb-run");
    return;
  }
  // The window has no pilot: a script accepts the policy, starts a game and
  // steers, at the window's own pace.
  const std::string scriptDir = FreshDataDir();
  const std::string script = scriptDir + "/play.txt";
  std::ofstream(script)
      << "frames 2\nclick AcceptPolicyButton\nwait 1\nclick PlayButton\nhold left\nwait 20\n";
  double peak = 0, bare = 0;
  for (auto _ : state) {
    const std::string dataDir = FreshDataDir();
    std::vector<std::string> args = {CONTRAIL_BINARY, "--data-dir", dataDir, "--script", script};
    const auto t0 = Clock::now();
    const Ended e = Reap(Spawn(args, false));
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
    if (e.status != 0)
      state.SkipWithError("the desktop program failed (is it built with the desktop front end?)");
    peak = e.peakMb;
    fs::remove_all(dataDir);
#ifdef CONTRAIL_BARE_WINDOW
    const Ended b = Reap(Spawn({CONTRAIL_BARE_WINDOW, "5"}, false));
    if (b.status != 0) state.SkipWithError("the bare window failed");
    bare = b.peakMb;
#endif
  }
  fs::remove_all(scriptDir);
  state.counters["peak_rss_mb"] = peak;
  state.counters["bare_window_peak_rss_mb"] = bare;
  state.counters["above_bare_window_mb"] = peak - bare;
}
BENCHMARK(BM_DesktopPeakMemory)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// The syncs of a whole 600 s run with its data on the disk (the temporary
// folder, never memory): counted by the slow-sync library, without its delay,
// for a first launch and for a returning player's next run, with the run's
// wall time beside them.
void BM_HeadlessRun600Syncs(benchmark::State& state) {
  const std::string scene = contrail::bench::ScenePathFor(contrail::bench::kDefault);
  const std::string dataDir = FreshDataDir();
  const std::string countFile = FreshDataDir() + "/syncs";
  setenv("LD_PRELOAD", CONTRAIL_SLOW_SYNC, 1);
  setenv("CONTRAIL_SLOW_SYNC_MS", "0", 1);
  setenv("CONTRAIL_SYNC_COUNT_FILE", countFile.c_str(), 1);
  const char* names[] = {"first_launch", "returning"};
  int run = 0;
  for (auto _ : state) {
    auto args = Headless(dataDir);
    args.insert(args.end(),
                {"--autopilot", "--games", "1000000000", "--max-seconds", "600", "--scene", scene});
    const auto t0 = Clock::now();
    const Ended e = Reap(Spawn(args, false));
    const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    state.SetIterationTime(wall);
    if (e.status != 0) state.SkipWithError("the program failed");
    long syncs = -1;
    if (std::FILE* in = std::fopen(countFile.c_str(), "r")) {
      if (std::fscanf(in, "%ld", &syncs) != 1) syncs = -1;
      std::fclose(in);
    }
    if (run < 2) {
      state.counters[std::string("syncs_") + names[run]] = static_cast<double>(syncs);
      state.counters[std::string("wall_ms_") + names[run]] = wall * 1000.0;
    }
    ++run;
  }
  unsetenv("LD_PRELOAD");
  unsetenv("CONTRAIL_SLOW_SYNC_MS");
  unsetenv("CONTRAIL_SYNC_COUNT_FILE");
  fs::remove_all(dataDir);
  fs::remove_all(fs::path(countFile).parent_path());
}
BENCHMARK(BM_HeadlessRun600Syncs)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

void RegisterAll() {
  for (const Variant& v : contrail::bench::kVariants) {
    benchmark::RegisterBenchmark((std::string("BM_HeadlessRun600/") + v.name).c_str(), BM_HeadlessRun600, v)
        ->UseManualTime()
        ->Iterations(1)
        ->Repetitions(3)
        ->Unit(benchmark::kMillisecond);
  }
}

const int registered = (RegisterAll(), 0);

}  // namespace
