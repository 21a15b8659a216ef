// SPDX-License-Identifier: MIT
#include "server/game_verifier.h"

#include <time.h>

#include <cmath>

#include "app/replay_api.h"
#include "content/scene_builder.h"

namespace contrail::server {

namespace {

double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

/// Each worker thread's game, built at its first replay and kept for the
/// next ones (the engine keeps one runtime per thread). It must end on its
/// own thread before the thread's other slots do, so ThreadDone ends it, and
/// a thread that never says so leaves it rather than end it out of order.
thread_local app::ReplayVerifier* tGame = nullptr;

/// The game's own replays, re-simulated headless with the server's designer
/// data, on a game each worker thread keeps warm, so workers run side by side.
class GameVerifier : public Verifier {
 public:
  GameVerifier() : designerData_(content::LoadSceneData(content::BundledScenePath()).dump()) {}

  std::string Version() const override { return CONTRAIL_VERSION; }

  ReplayRead ReadHeader(std::string_view bytes, ReplayHeader& header, std::string& problem) const override {
    app::ParsedReplay replay;
    if (!app::ParseReplay(bytes, replay, problem)) return ReplayRead::Unreadable;
    const app::ReplayHeader& h = replay.Header();
    header.seed = h.seed;
    header.version = h.gameVersion;
    std::string differs;
    header.sameVersion = app::ReplayFitsThisGame(h, designerData_, differs);
    // The reader refuses any game past the format's bound (four hours).
    header.tooLong = false;
    return ReplayRead::Ok;
  }

  Verdict Verify(std::string_view bytes, double cpuSeconds) override {
    app::ParsedReplay replay;
    std::string problem;
    if (!app::ParseReplay(bytes, replay, problem)) return {false, "unreadable", 0, 0};
    if (!app::ReplayFitsThisGame(replay.Header(), designerData_, problem))
      return {false, "wrong_version", 0, 0};
    // A re-simulation cannot be stopped part way; the format bounds a game to
    // four hours, a few seconds of CPU, and one that took longer than its
    // budget is refused all the same.
    const double started = ThreadCpuSeconds();
    if (!tGame) tGame = new app::ReplayVerifier(app::ResimOptions{});
    if (!tGame->BuildError().empty()) return {false, "unreadable", 0, 0};
    const app::ResimOutcome out = tGame->Verify(replay);
    if (ThreadCpuSeconds() - started > cpuSeconds) return {false, "unreadable", 0, 0};
    if (!out.error.empty()) return {false, "unreadable", 0, 0};
    if (!out.same) return {false, "result_differs", 0, 0};
    // Whole seconds of survive time, as the game counts its score.
    return {true, "", static_cast<int>(std::floor(out.result.surviveSeconds)), out.result.coins};
  }

  bool ThreadSafe() const override { return true; }
  void ThreadDone() override {
    delete tGame;
    tGame = nullptr;
  }

 private:
  std::string designerData_;
};

}  // namespace

std::unique_ptr<Verifier> MakeGameVerifier() { return std::make_unique<GameVerifier>(); }

}  // namespace contrail::server
