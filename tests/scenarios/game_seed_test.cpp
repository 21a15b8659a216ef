// SPDX-License-Identifier: MIT
// Each game starts from its own seed and from a world the seed alone decides:
// a game played after others plays as it does when it is the run's first.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_program.h"

namespace scenarios {
namespace {

struct GameLines {
  std::string seed;
  // Each line without its time, with the time since the game's line, up to
  // the plane's death.
  std::vector<std::pair<double, std::string>> lines;
};

/// The games of a run, as their lines.
std::vector<GameLines> Games(const Run& r) {
  std::vector<GameLines> games;
  double start = 0;
  bool dead = false;
  for (nlohmann::json line : r.trace) {
    const double t = line["t"].get<double>();
    line.erase("t");
    if (line["ev"] == "game") {
      games.push_back({line["seed"].get<std::string>(), {}});
      start = t;
      dead = false;
      continue;
    }
    if (games.empty() || dead) continue;
    // The wallet's balance and the services' start are the player's and
    // the run's, not the game's.
    if (line["ev"] == "log" && line["text"].get<std::string>().rfind("Authenticated", 0) == 0) continue;
    if (line["ev"] == "bus" && (line["event"] == "CoinAdded" || line["event"] == "CoinsCountChanged"))
      line["payload"] = 0;
    if (line["ev"] == "analytics" && line["name"] == "CoinsCountChanged") line["value"] = 0;
    games.back().lines.emplace_back(t - start, line.dump());
    if (line["ev"] == "bus" && line["event"] == "CharacterDied") dead = true;
  }
  return games;
}

TEST(GameSeed, AGamePlayedAfterFiveOthersPlaysAsWhenItIsTheFirst) {
  const scenarios::Run six = RunGame(FreshDir("seed-six"), "--seed 7 --autopilot --games 6");
  ASSERT_EQ(six.status, 0) << six.err;
  const std::vector<GameLines> games = Games(six);
  ASSERT_EQ(games.size(), 6u);
  EXPECT_EQ(games[0].seed, "7");

  const scenarios::Run alone =
      RunGame(FreshDir("seed-alone"), "--seed " + games[5].seed + " --autopilot --games 1");
  ASSERT_EQ(alone.status, 0) << alone.err;
  const std::vector<GameLines> first = Games(alone);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].seed, games[5].seed);

  const auto& later = games[5].lines;
  const auto& fresh = first[0].lines;
  ASSERT_GT(later.size(), 10u);
  ASSERT_EQ(later.size(), fresh.size());
  for (size_t i = 0; i < later.size(); ++i) {
    EXPECT_EQ(later[i].second, fresh[i].second) << "line " << i;
    // Times are written with three decimals: the difference of two may be
    // off by one in the last.
    EXPECT_NEAR(later[i].first, fresh[i].first, 0.0015) << "line " << i;
  }
  // The autopilot's summary line of the game.
  const auto resultOf = [](const std::string& out, int n) {
    const std::string key = "game " + std::to_string(n) + ": ";
    const size_t at = out.find(key);
    return at == std::string::npos ? std::string()
                                   : out.substr(at + key.size(), out.find('\n', at) - at - key.size());
  };
  EXPECT_EQ(resultOf(six.out, 6), resultOf(alone.out, 1));
  EXPECT_FALSE(resultOf(six.out, 6).empty());
}

}  // namespace
}  // namespace scenarios
