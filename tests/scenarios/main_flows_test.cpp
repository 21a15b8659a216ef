// SPDX-License-Identifier: MIT
// Scenario scripts run end to end through the program, read back from traces.

#include <gtest/gtest.h>

#include "run_program.h"

namespace {

using nlohmann::json;
using scenarios::Bus;
using scenarios::Ev;
using scenarios::Find;
using scenarios::FreshDir;
using scenarios::Popup;
using scenarios::RunGame;

// A first launch: accept the policy, play, turn for a while, fly on until a
// missile gets the plane, then take the restart screen back to the menu.
const char* kFirstGame =
    "wait 0.5\n"
    "click AcceptPolicyButton\n"
    "wait 0.5\n"
    "ads ready rewarded off\n"
    "click PlayButton\n"
    "hold right\n"
    "wait 2\n"
    "release right\n"
    "wait 70\n"
    "state\n"
    "click RestartButton\n"
    "wait 1\n"
    "state\n";

// Checks order as well as presence: each search starts at the index of the previous hit, so an
// event seen only earlier in the trace does not count. A missing event gives a negative index,
// which is why these are ASSERTs: the next search and the score loop need a valid start.
TEST(Scenario, FirstLaunchPolicyPlayDeathAndRestart) {
  const auto dir = FreshDir("first");
  // The script turns rewarded ads off before playing, so the death leads to the Restart popup.
  // Without that line, as in the Continue scenario below, the GameOver popup comes up instead.
  const auto r = RunGame(dir, "--seed 3", kFirstGame);
  ASSERT_EQ(r.status, 0) << r.err;

  const int policy = Find(r, Popup("open", "Policy"));
  ASSERT_GE(policy, 0);
  const int signed_ = Find(r, Bus("IsPolicySigned"), policy);
  ASSERT_GT(signed_, policy);
  const int started = Find(r, Bus("GameStarted"), signed_);
  ASSERT_GT(started, signed_);
  const int board = Find(r, Ev("leaderboard"), started);
  ASSERT_GT(board, started) << "the plane should have died within the wait";
  const int restartOpen = Find(r, Popup("open", "Restart"), board);
  ASSERT_GT(restartOpen, board);

  // The posted score is the survive time truncated to whole seconds.
  int lastScore = -1;
  // Limited to events between this game's start and its leaderboard post, keeping the last
  // payload: 1, 2, 3 ends at 3, and with no ScoreChanged it stays -1.
  for (int i = started; i < board; ++i)
    if (r.trace[i]["ev"] == "bus" && r.trace[i]["event"] == "ScoreChanged") lastScore = r.trace[i]["payload"];
  EXPECT_EQ(r.trace[board]["score"].get<int>(), lastScore);

  // Two state lines: at game over, and back on the menu after the restart.
  const std::vector<json> states = scenarios::States(r);
  ASSERT_EQ(states.size(), 2u);
  // Rules out only the combination: an active plane in a started game would mean it is still
  // flying. Either flag alone may be true.
  EXPECT_FALSE(states[0]["plane"]["active"].get<bool>() && states[0]["game_started"].get<bool>());
  EXPECT_TRUE(states[1]["menu"].get<bool>());
  EXPECT_FALSE(states[1]["game_started"].get<bool>());
  EXPECT_TRUE(states[1]["popups"].empty());

  // Read from disk after the program has exited, so these are the values that persisted.
  // IsFirstLaunch is expected to be 1 even though the first launch is over.
  const json prefs = json::parse(scenarios::ReadFile(dir / "data" / "prefs.json"));
  EXPECT_EQ(prefs["int"]["IsFirstLaunch"], 1);
  EXPECT_EQ(prefs["int"]["MusicOn"], 1);
  EXPECT_EQ(prefs["int"]["SoundsOn"], 1);
  EXPECT_EQ(prefs["int"]["VibroOn"], 1);
  EXPECT_EQ(prefs["int"]["IsPolicySigned"], 1);
}

TEST(Scenario, SameSeedSameTraceAnotherSeedOtherMissiles) {
  const char* script =
      "wait 0.1\n"
      "click AcceptPolicyButton\n"
      "click PlayButton\n"
      "wait 12\n"
      "state\n";
  // Separate folders make all three runs first launches with a policy to accept. In a shared
  // folder the signed policy would carry over, and the seed would no longer be the only
  // difference.
  const auto a = RunGame(FreshDir("seed-a"), "--seed 5", script);
  const auto b = RunGame(FreshDir("seed-b"), "--seed 5", script);
  const auto c = RunGame(FreshDir("seed-c"), "--seed 6", script);
  ASSERT_EQ(a.status, 0) << a.err;
  ASSERT_FALSE(a.traceText.empty());
  // Compares raw text, so anything written to the trace that varies between identical runs, such
  // as a wall-clock time, would fail here.
  EXPECT_EQ(a.traceText, b.traceText);
  ASSERT_FALSE(a.trace.empty());
  ASSERT_FALSE(c.trace.empty());
  // The script ends with a state command, so the last record holds the missiles. The emptiness
  // checks come first because back() on an empty vector is undefined.
  const json& sa = a.trace.back();
  const json& sc = c.trace.back();
  ASSERT_EQ(sa["ev"], "state");
  ASSERT_FALSE(sa["missiles"].empty()) << "missiles should be out after 12 s";
  EXPECT_NE(sa["missiles"].dump(), sc["missiles"].dump());
}

TEST(Scenario, ASecondLaunchSkipsThePolicyAndShowsTheMenu) {
  // Both launches use this one folder, which is how the second finds the policy already signed.
  const auto dir = FreshDir("second");
  ASSERT_EQ(RunGame(dir, "", "wait 0.1\nclick AcceptPolicyButton\nwait 0.5\n").status, 0);
  const auto r = RunGame(dir, "", "wait 0.5\nstate\n");
  ASSERT_EQ(r.status, 0) << r.err;
  // A negative index means no match anywhere in the trace. IsPolicySigned is still expected on the
  // bus, although this script clicks nothing.
  EXPECT_LT(Find(r, Popup("open", "Policy")), 0);
  EXPECT_GE(Find(r, Bus("IsPolicySigned")), 0);
  ASSERT_FALSE(r.trace.empty());
  EXPECT_TRUE(r.trace.back()["menu"].get<bool>());
}

TEST(Scenario, ContinueKeepsTheSurviveTimeAndDeclineReturnsToTheMenu) {
  const auto r = RunGame(FreshDir("continue"), "--seed 4",
                         "wait 0.1\n"
                         "click AcceptPolicyButton\n"
                         "wait 0.5\n"
                         "click PlayButton\n"
                         "wait 70\n"
                         "state\n"
                         "click ContinueButton\n"
                         "wait 1\n"
                         "state\n"
                         "wait 70\n"
                         "click DeclineButton\n"
                         "wait 1\n"
                         "state\n");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<json> states = scenarios::States(r);
  ASSERT_EQ(states.size(), 3u);
  EXPECT_EQ(states[0]["popups"], json::array({"GameOver"}));
  EXPECT_TRUE(states[1]["game_started"].get<bool>());
  // A restarted clock would read about 1 s here, after the script's one-second wait; a kept one
  // reads at least the time at death.
  EXPECT_GE(states[1]["survive_time"].get<double>(), states[0]["survive_time"].get<double>());
  EXPECT_GE(Find(r, [](const json& j) { return j["ev"] == "ad" && j["action"] == "show"; }), 0);
  EXPECT_TRUE(states[2]["menu"].get<bool>());
  EXPECT_GE(Find(r, Bus("GameEnded")), 0);
}

TEST(Scenario, BadScriptAndBadDataExitWithStatusTwoNamingTheProblem) {
  const auto dir = FreshDir("bad");
  const auto script = RunGame(dir, "", "wait 1\nclick NoSuchButton\n");
  EXPECT_EQ(script.status, 2);
  // The unknown button is on the script's second line, so the error must carry that line number as
  // well as the name.
  EXPECT_NE(script.err.find("script.txt:2:"), std::string::npos) << script.err;
  EXPECT_NE(script.err.find("NoSuchButton"), std::string::npos) << script.err;

  // The temporary stream closes at the end of this statement, so the broken file is complete
  // before the program opens it.
  std::ofstream(dir / "bad.json") << "{ not json";
  const auto data = RunGame(dir, "--scene " + (dir / "bad.json").string());
  EXPECT_EQ(data.status, 2);
  EXPECT_NE(data.err.find("bad.json"), std::string::npos) << data.err;
}

TEST(Scenario, AutopilotPlaysGamesAndSummarises) {
  const auto r = RunGame(FreshDir("autopilot"), "--autopilot --games 3 --seed 2");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("game 1:"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("game 3:"), std::string::npos) << r.out;
  // Matches the wording only up to the median's label, leaving the value free to change with game
  // tuning.
  EXPECT_NE(r.out.find("summary: 3 games, median survive time"), std::string::npos) << r.out;
}

}  // namespace
