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

ResimOutcome Resimulate(const ParsedReplay& replay, const ResimOptions& options) {
  ResimOutcome out;
  const ReplayHeader& header = replay.Header();
  std::string designerData;
  try {
    designerData =
        content::LoadSceneData(options.scenePath.empty() ? content::BundledScenePath() : options.scenePath)
            .dump();
  } catch (const content::SceneDataError& e) {
    out.error = e.what();
    return out;
  }
  if (!ReplayFitsThisGame(header, designerData, out.error)) return out;

  ScratchFolder folder;
  if (folder.Path().empty()) {
    out.error = "cannot make a folder for the re-simulation";
    return out;
  }
  // A returning player's preferences: no policy to accept, no first launch.
  std::ofstream(fs::path(folder.Path()) / "prefs.json")
      << R"({"int":{"IsPolicySigned":1,"IsFirstLaunch":1,"MusicOn":1,"SoundsOn":1,"VibroOn":1},"float":{},"string":{}})";
  CommandLine cl;
  cl.headless = true;
  cl.dataDir = folder.Path();
  cl.seed = header.seed;
  cl.scene = options.scenePath;
  cl.trace = options.tracePath;
  cl.recordReplays = false;
  try {
    GameSession session(cl);
    ReplayFeeder feeder(session, replay);
    if (!feeder.Start(out.error)) return out;
    while (feeder.Step()) {
    }
    out.ticks = feeder.TicksDone();
    out.result = feeder.Result();
    out.firstDifferingTick = feeder.FirstDifferingTick();
    if (!(out.result == header.result) && out.firstDifferingTick == 0) out.firstDifferingTick = out.ticks;
    out.same = out.firstDifferingTick == 0;
    session.CheckTrace();
  } catch (const SetupError& e) {
    out.error = e.what();
  } catch (const OutputError& e) {
    out.error = e.what();
    out.outputFailed = true;
  }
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
