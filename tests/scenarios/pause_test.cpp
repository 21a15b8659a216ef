// SPDX-License-Identifier: MIT
// Pausing a game: every way in stops game time behind the pause popup, the
// interface still answers, resuming counts down before time moves again, and
// quitting to the menu ends the game as a declined death would. Played
// through scripts, read back from the traces.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "run_program.h"

namespace pause_scenarios {

using nlohmann::json;
using scenarios::Bus;
using scenarios::Ev;
using scenarios::Find;
using scenarios::FreshDir;
using scenarios::Popup;
using scenarios::RunGame;

void WriteSignedPrefs(const std::filesystem::path& dir) {
  std::filesystem::create_directories(dir / "data");
  std::ofstream(dir / "data" / "prefs.json")
      << R"({"int":{"IsPolicySigned":1,"IsFirstLaunch":1,"MusicOn":1,"SoundsOn":1,"VibroOn":1},"float":{},"string":{}})";
}

int CountLines(const scenarios::Run& r, const std::string& ev) {
  int n = 0;
  for (const auto& j : r.trace) n += j["ev"] == ev ? 1 : 0;
  return n;
}

// A game on the menu, started and flown for two seconds.
const char* kInPlay = "wait 0.5\nclick PlayButton\nwait 2\n";

struct WayIn {
  const char* name;
  const char* script;
};

const WayIn kWaysIn[] = {
    {"pause key", "key pause\nframes 1\n"},
    {"back key", "key back\nframes 1\n"},
    {"pause button", "click PauseButton\nframes 1\n"},
    {"focus lost", "focus off\nframes 1\nfocus on\nframes 1\n"},
};

TEST(Pause, EveryWayInStopsGameTimeBehindThePausePopupAndTheCountdownResumesIt) {
  for (const WayIn& way : kWaysIn) {
    SCOPED_TRACE(way.name);
    const auto dir = FreshDir("pause-way-in");
    WriteSignedPrefs(dir);
    const std::string script =
        std::string(kInPlay) + "state\n" + way.script +
        "state\nwait 3\nstate\n"
        "click ResumeButton\nframes 1\nstate\nwait 2\nstate\nwait 1.1\nstate\nwait 1\nstate\n";
    const scenarios::Run r = RunGame(dir, "", script);
    ASSERT_EQ(r.status, 0) << r.err;
    const auto s = scenarios::States(r);
    ASSERT_EQ(s.size(), 7u);
    // Flying: not paused, the pause button's popup closed.
    EXPECT_FALSE(s[0]["paused"].get<bool>());
    EXPECT_EQ(s[0]["popups"], json::array());
    // Paused: the popup is up, and three seconds later nothing in the game has moved.
    EXPECT_TRUE(s[1]["paused"].get<bool>());
    EXPECT_EQ(s[1]["popups"], json::array({"Pause"}));
    EXPECT_TRUE(s[1]["game_started"].get<bool>());
    for (const char* key : {"survive_time", "plane", "missiles", "field", "camera", "tiles"})
      EXPECT_EQ(s[2][key], s[1][key]) << key;
    EXPECT_GT(s[2]["t"].get<double>(), s[1]["t"].get<double>() + 2.9);
    // Resumed: the popup goes, the countdown keeps the game still for three seconds.
    EXPECT_EQ(s[3]["popups"], json::array());
    EXPECT_TRUE(s[3]["paused"].get<bool>());
    EXPECT_TRUE(s[4]["paused"].get<bool>());
    EXPECT_EQ(s[4]["survive_time"], s[1]["survive_time"]);
    EXPECT_FALSE(s[5]["paused"].get<bool>());
    EXPECT_GT(s[6]["survive_time"].get<double>(), s[5]["survive_time"].get<double>() + 0.9);
    // The pause popup opened and closed once each.
    EXPECT_GE(Find(r, Popup("open", "Pause")), 0);
    EXPECT_GE(Find(r, Popup("close", "Pause")), 0);
  }
}

TEST(Pause, BackOnThePausePopupResumesAndRegainedFocusLeavesItPaused) {
  const auto dir = FreshDir("pause-back-focus");
  WriteSignedPrefs(dir);
  const std::string script = std::string(kInPlay) +
                             "focus off\nwait 1\nfocus on\nwait 1\nstate\n"
                             "key back\nframes 1\nstate\nwait 3.2\nstate\n";
  const scenarios::Run r = RunGame(dir, "", script);
  ASSERT_EQ(r.status, 0) << r.err;
  const auto s = scenarios::States(r);
  ASSERT_EQ(s.size(), 3u);
  EXPECT_TRUE(s[0]["paused"].get<bool>());
  EXPECT_EQ(s[0]["popups"], json::array({"Pause"}));
  EXPECT_EQ(s[1]["popups"], json::array());
  EXPECT_TRUE(s[1]["paused"].get<bool>());
  EXPECT_FALSE(s[2]["paused"].get<bool>());
  EXPECT_TRUE(s[2]["game_started"].get<bool>());
}

TEST(Pause, PausingDuringTheCountdownBringsThePopupBackAndResumingCountsFromTheTop) {
  for (const char* key : {"key pause\n", "key back\n"}) {
    SCOPED_TRACE(key);
    const auto dir = FreshDir("pause-in-countdown");
    WriteSignedPrefs(dir);
    const std::string script =
        std::string(kInPlay) + "key pause\nframes 1\nclick ResumeButton\nwait 1.5\n" + key +
        "frames 1\nstate\nwait 3\nstate\nclick ResumeButton\nwait 2.5\nstate\nwait 1\nstate\n";
    const scenarios::Run r = RunGame(dir, "", script);
    ASSERT_EQ(r.status, 0) << r.err;
    const auto s = scenarios::States(r);
    ASSERT_EQ(s.size(), 4u);
    EXPECT_EQ(s[0]["popups"], json::array({"Pause"}));
    EXPECT_TRUE(s[0]["paused"].get<bool>());
    // The first countdown does not run on under the popup.
    EXPECT_EQ(s[1]["popups"], json::array({"Pause"}));
    EXPECT_TRUE(s[1]["paused"].get<bool>());
    EXPECT_EQ(s[1]["survive_time"], s[0]["survive_time"]);
    // Resumed again: a whole three seconds, not what was left of the first.
    EXPECT_TRUE(s[2]["paused"].get<bool>());
    EXPECT_EQ(s[2]["survive_time"], s[0]["survive_time"]);
    EXPECT_FALSE(s[3]["paused"].get<bool>());
    EXPECT_EQ(CountLines(r, "popup"), 4);
  }
}

TEST(Pause, QuitToMenuEndsTheGameAsADeclinedDeathWithoutTheGameOverPopup) {
  const auto dir = FreshDir("pause-quit");
  WriteSignedPrefs(dir);
  const std::string script =
      std::string(kInPlay) + "wait 1\nkey pause\nframes 1\nclick QuitToMenuButton\nstate\nwait 1\nstate\n";
  const scenarios::Run r = RunGame(dir, "", script);
  ASSERT_EQ(r.status, 0) << r.err;
  const auto s = scenarios::States(r);
  ASSERT_EQ(s.size(), 2u);
  EXPECT_FALSE(s[0]["paused"].get<bool>());
  EXPECT_FALSE(s[0]["game_started"].get<bool>());
  EXPECT_TRUE(s[0]["menu"].get<bool>());
  EXPECT_FALSE(s[0]["game_layer"].get<bool>());
  EXPECT_EQ(s[0]["popups"], json::array());
  EXPECT_EQ(s[0]["survive_time"].get<double>(), 0.0);
  EXPECT_EQ(s[1]["missiles"], json::array());
  // As at a death: the three whole seconds reach the leaderboard; then the declined continue.
  const int score = Find(r, Ev("leaderboard"));
  ASSERT_GE(score, 0);
  EXPECT_EQ(r.trace[score]["score"].get<int>(), 3);
  const int ended = Find(r, Bus("GameEnded"), score);
  EXPECT_GT(ended, score);
  EXPECT_EQ(Find(r, Popup("open", "GameOver")), -1);
  EXPECT_EQ(Find(r, Popup("open", "Restart")), -1);
  EXPECT_GE(Find(r, Popup("close", "Pause")), 0);
}

TEST(Pause, PausingNeedsARunningGameAndThePauseButtonShowsOnlyInPlay) {
  const auto dir = FreshDir("pause-menu");
  WriteSignedPrefs(dir);
  // On the menu the pause key and Back do nothing (a phone's Back leaves no
  // game); a lost focus stops time until it comes back, with no popup.
  const std::string script =
      "wait 0.5\nkey pause\nframes 1\nkey back\nframes 1\nstate\nfocus off\nframes 1\nstate\nfocus "
      "on\nframes 1\n"
      "state\nclick PauseButton\n";
  const scenarios::Run r = RunGame(dir, "", script);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("button 'PauseButton' is not visible"), std::string::npos) << r.err;
  const auto s = scenarios::States(r);
  ASSERT_EQ(s.size(), 3u);
  EXPECT_FALSE(s[0]["paused"].get<bool>());
  EXPECT_EQ(s[0]["popups"], json::array());
  EXPECT_TRUE(s[1]["paused"].get<bool>());
  EXPECT_EQ(s[1]["popups"], json::array());
  EXPECT_FALSE(s[2]["paused"].get<bool>());
  EXPECT_EQ(CountLines(r, "quit"), 0);
}

TEST(Pause, TheAchievementsButtonOpensItsScreenAndTheScreensAreTraced) {
  const auto dir = FreshDir("pause-achievements");
  WriteSignedPrefs(dir);
  const scenarios::Run r =
      RunGame(dir, "",
              "wait 0.5\nclick AchievementsButton\nframes 1\nclick LeaderboardButton\nframes 1\n"
              "click CloseLeaderboardButton\nframes 1\n");
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> screens;
  for (const auto& j : r.trace)
    if (j["ev"] == "screen")
      screens.push_back(j["name"].get<std::string>() + " " + j["action"].get<std::string>());
  EXPECT_EQ(screens, (std::vector<std::string>{"achievements open", "achievements close", "leaderboard open",
                                               "leaderboard close"}));
}

TEST(Pause, ScriptsNameTheNewKeysAndFocusAndRefuseOthers) {
  const struct {
    const char* line;
    int status;
    const char* message;
  } cases[] = {
      {"key pause", 0, ""},         {"focus off", 0, ""},
      {"focus on", 0, ""},          {"focus maybe", 2, "focus needs on or off"},
      {"focus", 2, "focus on|off"}, {"key p", 2, "unknown key 'p' (back, s, pause)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const auto dir = FreshDir("pause-script-words");
    const scenarios::Run r = RunGame(dir, "", std::string(c.line) + "\nframes 1\n");
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
}

}  // namespace pause_scenarios
