// SPDX-License-Identifier: MIT
// A verifier that keeps one built game and plays replay after replay on it
// comes out exactly as a fresh re-simulation of each, whatever the games
// before it were, and a replay that does not come out as recorded leaves the
// next one unharmed.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/autopilot.h"
#include "app/replay_api.h"
#include "support/fresh_runtime.h"
#include "support/temp_folder.h"

namespace contrail::test {
namespace {

/// The replays a few autopilot games left in their data folder (the last one
/// and the best), read and parsed.
std::vector<app::ParsedReplay> RecordedReplays(const TempFolder& dir) {
  {
    FreshSession session(FreshSession::Headless(dir.File("data")));
    app::Autopilot pilot(session, 6);
    for (int frame = 0; frame < 60 * 1200 && !pilot.Done(); ++frame) pilot.Step();
  }
  std::vector<app::ParsedReplay> replays;
  for (const auto& entry : std::filesystem::directory_iterator(dir.File("data/replays"))) {
    std::string bytes, error;
    app::ParsedReplay replay;
    if (entry.path().extension() != ".replay") continue;
    EXPECT_TRUE(app::ReadReplayFile(entry.path().string(), bytes, error)) << error;
    EXPECT_TRUE(app::ParseReplay(bytes, replay, error)) << entry.path() << ": " << error;
    replays.push_back(std::move(replay));
  }
  return replays;
}

TEST(ReplayVerifier, ReplaysPlayedOneAfterAnotherComeOutAsEachAlone) {
  TempFolder dir;
  const std::vector<app::ParsedReplay> replays = RecordedReplays(dir);
  ASSERT_GE(replays.size(), 4u);

  std::vector<app::ResimOutcome> alone;
  for (const auto& replay : replays) alone.push_back(app::Resimulate(replay, {}));

  app::ReplayVerifier verifier({});
  ASSERT_EQ(verifier.BuildError(), "");
  // Twice through: the second time every replay comes after all the others.
  for (int pass = 0; pass < 2; ++pass) {
    for (size_t i = 0; i < replays.size(); ++i) {
      const app::ResimOutcome warm = verifier.Verify(replays[i]);
      ASSERT_EQ(alone[i].error, "");
      EXPECT_TRUE(alone[i].same) << "replay " << i;
      EXPECT_EQ(warm.error, "") << "replay " << i;
      EXPECT_TRUE(warm.same) << "replay " << i << ", pass " << pass << ": differs at tick "
                             << warm.firstDifferingTick;
      EXPECT_TRUE(warm.result == alone[i].result) << "replay " << i << ", pass " << pass;
      EXPECT_EQ(warm.ticks, alone[i].ticks) << "replay " << i << ", pass " << pass;
    }
  }
  EXPECT_EQ(verifier.Played(), 2 * replays.size());
}

}  // namespace
}  // namespace contrail::test
