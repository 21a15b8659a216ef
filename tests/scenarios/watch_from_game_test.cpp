// SPDX-License-Identifier: MIT
// Watching from the game-over popup: the game so far comes out as a replay
// that re-simulates to the state on screen, the recording goes on untouched,
// and the Watch button asks the front end without changing the game.

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

#include "app/replay_api.h"
#include "app/replay_format.h"
#include "engine/application.h"
#include "services_game.h"

namespace services_scenarios {
namespace {

using contrail::app::ParsedReplay;
using contrail::app::ParseReplay;
using contrail::app::Resimulate;

/// Re-simulated on a thread of its own: a thread holds one runtime, and the
/// player's game is this one's.
contrail::app::ResimOutcome ResimulateApart(const ParsedReplay& replay) {
  contrail::app::ResimOutcome outcome;
  std::thread([&] { outcome = Resimulate(replay, {}); }).join();
  return outcome;
}

ParsedReplay Parsed(const std::vector<uint8_t>& bytes) {
  ParsedReplay replay;
  std::string error;
  EXPECT_TRUE(ParseReplay(std::string(bytes.begin(), bytes.end()), replay, error)) << error;
  return replay;
}

TEST(WatchFromGame, TheGameSoFarReSimulatesToThePopupsStateAndTheRecordingGoesOn) {
  ServicesGame game(scenarios::FreshDir("watch-from-game"));
  game.AcceptPolicy();
  ASSERT_TRUE(game.Click("PlayButton"));
  ASSERT_TRUE(game.WaitForGameOver());
  game.Wait(1.0);
  contrail::app::ReplayRecorder& recorder = *game.Session().Recorder();
  ASSERT_TRUE(recorder.Recording()) << "the offer is up: the game is still open";
  EXPECT_TRUE(recorder.Last().empty());

  ASSERT_TRUE(game.Click("WatchButton"));
  EXPECT_TRUE(game.Runtime().GetApplication().TakeWatchRequest());
  EXPECT_FALSE(game.Runtime().GetApplication().TakeWatchRequest()) << "one request per click";
  const float survived = game.Mode().SurviveTime;
  const ParsedReplay soFar = Parsed(recorder.SoFar());
  const auto outcome = ResimulateApart(soFar);
  EXPECT_EQ(outcome.error, "");
  EXPECT_TRUE(outcome.same) << "differs at tick " << outcome.firstDifferingTick;
  EXPECT_FLOAT_EQ(soFar.Header().result.surviveSeconds, survived);

  // Watching took nothing from the game: it ends as it would have, and its
  // own replay re-simulates too, to the same survive time.
  game.Wait(0.5);
  ASSERT_TRUE(game.Click("DeclineButton"));
  game.Wait(0.5);
  ASSERT_FALSE(recorder.Last().empty());
  const ParsedReplay ended = Parsed(recorder.Last());
  EXPECT_TRUE(ResimulateApart(ended).same);
  EXPECT_FLOAT_EQ(ended.Header().result.surviveSeconds, survived);
  EXPECT_GT(ended.Header().ticks, soFar.Header().ticks);
  // Between games the last one finished is what there is to watch.
  EXPECT_EQ(recorder.SoFar(), recorder.Last());
}

}  // namespace
}  // namespace services_scenarios
