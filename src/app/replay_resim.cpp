// SPDX-License-Identifier: MIT
// Re-simulating a replay: a fresh headless session in a data folder of its
// own, the game started from the replay's seed, and every tick fed what the
// recorded one read.

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/game_session.h"
#include "app/replay_api.h"
#include "app/replay_feeder.h"
#include "content/scene_builder.h"

namespace fs = std::filesystem;

namespace contrail::app {

namespace {

std::string Hex(uint64_t v) {
  char text[17];
  std::snprintf(text, sizeof text, "%016" PRIx64, v);
  return text;
}

/// A folder of the re-simulation's own, removed with it.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::error_code ec;
    std::string pattern = (fs::temp_directory_path(ec) / "contrail-replay-XXXXXX").string();
    if (char* made = mkdtemp(pattern.data())) path_ = made;
  }
  ~ScratchFolder() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace

bool ReplayFitsThisGame(const ReplayHeader& header, std::string_view designerData, std::string& error) {
  const uint64_t here = ReplayDataHash(designerData, header.joystickSteering);
  if (header.gameVersion == CONTRAIL_VERSION && header.dataHash == here) return true;
  error = "the replay was made by contrail " + header.gameVersion + " with designer data " +
          Hex(header.dataHash) + "; this is contrail " CONTRAIL_VERSION " with designer data " + Hex(here);
  return false;
}

namespace {

/// The designer data's text as GameSession reads it; false with `error`.
bool ReadDesignerData(const ResimOptions& options, std::string& designerData, std::string& error) {
  try {
    designerData =
        content::LoadSceneData(options.scenePath.empty() ? content::BundledScenePath() : options.scenePath)
            .dump();
    return true;
  } catch (const content::SceneDataError& e) {
    error = e.what();
    return false;
  }
}

/// The command line of a re-simulating session in `folder`, which gets a
/// returning player's preferences: no policy to accept, no first launch.
/// False with `error` when there is no folder.
bool PrepareSession(const ScratchFolder& folder, const ResimOptions& options, uint64_t seed, CommandLine& cl,
                    std::string& error) {
  if (folder.Path().empty()) {
    error = "cannot make a folder for the re-simulation";
    return false;
  }
  std::ofstream(fs::path(folder.Path()) / "prefs.json")
      << R"({"int":{"IsPolicySigned":1,"IsFirstLaunch":1,"MusicOn":1,"SoundsOn":1,"VibroOn":1},"float":{},"string":{}})";
  cl.headless = true;
  cl.dataDir = folder.Path();
  cl.seed = seed;
  cl.scene = options.scenePath;
  cl.trace = options.tracePath;
  cl.recordReplays = false;
  return true;
}

/// Feeds the started game every recorded tick, and what it came to.
void RunToEnd(ReplayFeeder& feeder, const ReplayHeader& header, ResimOutcome& out) {
  while (feeder.Step()) {
  }
  out.ticks = feeder.TicksDone();
  out.result = feeder.Result();
  out.firstDifferingTick = feeder.FirstDifferingTick();
  if (!(out.result == header.result) && out.firstDifferingTick == 0) out.firstDifferingTick = out.ticks;
  out.same = out.firstDifferingTick == 0;
}

}  // namespace

ResimOutcome Resimulate(const ParsedReplay& replay, const ResimOptions& options) {
  ResimOutcome out;
  const ReplayHeader& header = replay.Header();
  std::string designerData;
  if (!ReadDesignerData(options, designerData, out.error)) return out;
  if (!ReplayFitsThisGame(header, designerData, out.error)) return out;

  ScratchFolder folder;
  CommandLine cl;
  if (!PrepareSession(folder, options, header.seed, cl, out.error)) return out;
  try {
    GameSession session(cl);
    ReplayFeeder feeder(session, replay);
    if (!feeder.Start(out.error)) return out;
    RunToEnd(feeder, header, out);
    session.CheckTrace();
  } catch (const SetupError& e) {
    out.error = e.what();
  } catch (const OutputError& e) {
    out.error = e.what();
    out.outputFailed = true;
  }
  return out;
}

struct ReplayVerifier::Game {
  ScratchFolder folder;
  std::unique_ptr<GameSession> session;
  /// A game has been started on it: the next begins where that one stands.
  bool played = false;
};

ReplayVerifier::ReplayVerifier(const ResimOptions& options) : options_(options) {
  options_.tracePath.clear();
  if (ReadDesignerData(options_, designerData_, error_)) Build();
}

ReplayVerifier::~ReplayVerifier() = default;

void ReplayVerifier::Build() {
  game_.reset();
  auto game = std::make_unique<Game>();
  CommandLine cl;
  if (!PrepareSession(game->folder, options_, 1, cl, error_)) return;
  try {
    game->session = std::make_unique<GameSession>(cl);
  } catch (const SetupError& e) {
    error_ = e.what();
    return;
  }
  game_ = std::move(game);
}

ResimOutcome ReplayVerifier::Verify(const ParsedReplay& replay) {
  ResimOutcome out;
  if (!game_) {
    out.error = error_;
    return out;
  }
  const ReplayHeader& header = replay.Header();
  if (!ReplayFitsThisGame(header, designerData_, out.error)) return out;
  GameSession& session = *game_->session;
  ReplayFeeder feeder(session, replay);
  if (game_->played) {
    // From wherever the last game stands, as a seek starts its game again:
    // ended, back to the menu, and Play past the moment the menu ignores
    // taps after a game, with this replay's seed, screen and settings.
    feeder.Restart();
  } else if (!feeder.Start(out.error)) {
    // The menu never took Play: this game is of no more use.
    Build();
    return out;
  }
  game_->played = true;
  RunToEnd(feeder, header, out);
  ++played_;
  return out;
}

std::string ResimLine(const ResimOutcome& outcome) {
  char text[160];
  std::snprintf(text, sizeof text, "replay: survived %.2f s, coins %d, state %s: ",
                static_cast<double>(outcome.result.surviveSeconds), outcome.result.coins,
                Hex(outcome.result.stateHash).c_str());
  std::string line = text;
  if (outcome.same) return line + "same";
  return line + "differs at frame " + std::to_string(outcome.firstDifferingTick);
}

}  // namespace contrail::app
