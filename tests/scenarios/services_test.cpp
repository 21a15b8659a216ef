// SPDX-License-Identifier: MIT
// Adverts, game services and analytics in the default scene, played through
// the program and in-process, read back from traces and the data folder.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "app/autopilot.h"
#include "content/scene_builder.h"
#include "core/game_events_system.h"
#include "engine/rect_transform.h"
#include "engine/scene_object.h"
#include "engine/text.h"
#include "run_program.h"
#include "sdk/local_game_services.h"
#include "services/ads_controller.h"
#include "services/gpgs_ids.h"
#include "services_game.h"
#include "ui/toast.h"
#include "ui/ui_controller.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using scenarios::Bus;
using scenarios::Ev;
using scenarios::Find;
using scenarios::FreshDir;
using scenarios::Popup;
using scenarios::RunGame;
using services_scenarios::ServicesGame;
using Lines = std::vector<json>;

// The strings are captured by value, so the returned predicate can outlive the arguments. The `ev`
// test comes first because the other keys are read only on advert lines. An empty placement
// matches the init line, which carries an empty one.
auto Ad(const std::string& action, const std::string& placement) {
  return
      [=](const json& j) { return j["ev"] == "ad" && j["action"] == action && j["placement"] == placement; };
}

// Works on a bare list of lines, so it serves both a finished program run (`r.trace`) and the
// lines so far of an in-process game (`g.Trace()`).
template <class Pred>
int Count(const Lines& trace, Pred pred) {
  int n = 0;
  for (const json& j : trace) n += pred(j) ? 1 : 0;
  return n;
}
// Returns the index of the first match at or after `from`, or -1. Test the result before indexing
// the trace with it; `from` itself must not be negative.
template <class Pred>
int FindIn(const Lines& trace, Pred pred, int from = 0) {
  for (int i = from; i < static_cast<int>(trace.size()); ++i)
    if (pred(trace[i])) return i;
  return -1;
}

// The level must match exactly, but the text only has to contain `part`. Callers can thus search
// by a fixed prefix and then compare the whole text.
auto LogLine(const std::string& level, const std::string& part) {
  return [=](const json& j) {
    return j["ev"] == "log" && j["level"] == level &&
           j["text"].get<std::string>().find(part) != std::string::npos;
  };
}

/// The analytics lines of a trace as (name, param, value).
std::vector<std::tuple<std::string, std::string, long long>> AnalyticsOf(const Lines& trace, int from = 0) {
  std::vector<std::tuple<std::string, std::string, long long>> out;
  // Passing the size of an earlier trace as `from` leaves only the events logged since then; the
  // store check relies on this.
  for (int i = from; i < static_cast<int>(trace.size()); ++i)
    if (trace[i]["ev"] == "analytics")
      out.emplace_back(trace[i]["name"], trace[i]["param"], trace[i]["value"].get<long long>());
  return out;
}

// Parses the file afresh on each call, so a caller may change the result without affecting any
// other test.
json BundledScene() { return json::parse(scenarios::ReadFile(contrail::content::BundledScenePath())); }

/// A copy of the bundled designer data with one change.
fs::path SceneWith(const fs::path& dir, const std::function<void(json&)>& change) {
  json data = BundledScene();
  change(data);
  const fs::path file = dir / "scene.json";
  // The stream is a temporary, destroyed at the end of this statement. The file is therefore
  // flushed and closed before a game is given its path.
  std::ofstream(file) << data.dump(2);
  return file;
}

/// Rows of a query on a database opened read-only, each row its columns as text.
std::vector<std::vector<std::string>> Query(const fs::path& file, const std::string& sql) {
  std::vector<std::vector<std::string>> rows;
  sqlite3* db = nullptr;
  // Read-only without the create flag: a missing database fails the test here instead of appearing
  // as a new, empty one.
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << "cannot open " << file << ": " << (db ? sqlite3_errmsg(db) : "");
    // SQLite usually hands back a handle even when opening fails, and that handle must still be
    // closed. Closing a null one does nothing.
    sqlite3_close(db);
    return rows;
  }
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db);
  } else {
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      std::vector<std::string> row;
      for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
        const unsigned char* t = sqlite3_column_text(stmt, c);
        // A NULL column comes back as a null pointer and is stored as an empty string. The check
        // that `unlocked_at` is not empty therefore rejects both NULL and empty text.
        row.emplace_back(t ? reinterpret_cast<const char*>(t) : "");
      }
      rows.push_back(std::move(row));
    }
  }
  // The statement has to be finalized before the connection: `sqlite3_close` refuses to close
  // while one is outstanding. After a failed prepare `stmt` is null, which finalize accepts.
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return rows;
}

void Execute(const fs::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  // Opened for writing but not for creating, so a wrong path fails here and leaves no stray
  // database behind.
  ASSERT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

fs::path Database(const fs::path& dataDir) { return dataDir / sdk::LocalGameServices::kFileName; }

std::vector<long long> StoredScores(const fs::path& dataDir) {
  std::vector<long long> out;
  // Ordering by id gives a fixed sequence, since callers compare the whole vector with the scores
  // they expect, order included.
  for (const auto& row : Query(Database(dataDir), "SELECT score FROM scores ORDER BY id"))
    out.push_back(std::stoll(row[0]));
  return out;
}

// ---------------------------------------------------------------------------
// Adverts

TEST(Services, AdvertsStartOnlyOnConsentAndOncePerLaunchOnceItIsStored) {
  // Declining the policy quits before any advert is initialised.
  const auto rejected = RunGame(FreshDir("ads-reject"), "", "wait 0.5\nclick RejectPolicyButton\nwait 1\n");
  ASSERT_EQ(rejected.status, 0) << rejected.err;
  EXPECT_GE(Find(rejected, Ev("quit")), 0);
  EXPECT_LT(Find(rejected, Ev("ad")), 0) << rejected.traceText;

  // A player who reads the policy for a while gets no adverts until accepting.
  const auto dir = FreshDir("ads-consent");
  const auto first = RunGame(dir, "", "wait 3\nclick AcceptPolicyButton\nwait 2\n");
  ASSERT_EQ(first.status, 0) << first.err;
  // The trailing underscore is needed because `signed` is a keyword.
  const int signed_ = Find(first, Bus("IsPolicySigned"));
  ASSERT_GE(signed_, 0);
  EXPECT_GE(first.trace[signed_]["t"].get<double>(), 3.0);
  // The left side is the first advert line of the whole run, the right side the first init after
  // signing. They agree only if no advert line came before consent and the first one is the init.
  // Two missing lines would also agree as -1, which the count of one init below rules out.
  EXPECT_EQ(Find(first, Ev("ad")), Find(first, Ad("init", ""), signed_))
      << "an advert call came before consent";
  EXPECT_EQ(Count(first.trace, Ad("init", "")), 1);
  EXPECT_EQ(Count(first.trace, Ad("show", "banner")), 1);

  // With consent stored, the next launch initialises at once, once, without the policy.
  const auto second = RunGame(dir, "", "wait 2\n");
  ASSERT_EQ(second.status, 0) << second.err;
  EXPECT_LT(Find(second, Popup("open", "Policy")), 0);
  const int init = Find(second, Ad("init", ""));
  ASSERT_GE(init, 0);
  EXPECT_LT(second.trace[init]["t"].get<double>(), 0.1);
  EXPECT_EQ(Count(second.trace, Ad("init", "")), 1);
  // The signed event is expected on this launch too, although nobody clicked: it is raised from
  // the stored consent.
  EXPECT_EQ(Count(second.trace, Bus("IsPolicySigned")), 1);
  EXPECT_EQ(Count(second.trace, Ad("show", "banner")), 1);
}

TEST(Services, TheBannerShowsOnceItsPlacementBecomesReady) {
  const auto r = RunGame(FreshDir("banner"), "",
                         "ads ready banner off\n"
                         "wait 0.5\n"
                         "click AcceptPolicyButton\n"
                         "wait 3\n"
                         "ads ready banner on\n"
                         "wait 2\n");
  ASSERT_EQ(r.status, 0) << r.err;
  const int init = Find(r, Ad("init", ""));
  ASSERT_GE(init, 0);
  const int height = Find(r, Bus("BannerHeightCalculated"));
  const int show = Find(r, Ad("show", "banner"));
  ASSERT_GE(height, 0) << "the banner never showed";
  ASSERT_GT(show, height);
  // Polled every half second: it shows within half a second of becoming ready, not before.
  const double shownAt = r.trace[show]["t"].get<double>();
  // The script turns the placement ready at 0.5 + 3 = 3.5 s. The next half-second poll falls by
  // 4.0 s at the latest, and 0.05 s is left for frame rounding.
  EXPECT_GE(shownAt, 3.5);
  EXPECT_LE(shownAt, 4.05);
  EXPECT_EQ(r.trace[height]["payload"].get<double>(), 90.0);
  EXPECT_EQ(Count(r.trace, Ad("show", "banner")), 1);

  // On screen: the strip appears and the store button rises above it, once.
  ServicesGame g(FreshDir("banner-live"));
  // Must come before the policy is accepted. Consent starts the adverts, and a ready banner would
  // then show at once and move the button before its resting place was checked.
  g.Ads().SetReady("banner", false);
  auto* store = g.Session().Runtime().GetScene().Find("StoreButton")->GetComponent<engine::RectTransform>();
  ASSERT_NE(store, nullptr);
  const engine::Vec2 resting = store->anchoredPosition;
  g.AcceptPolicy();
  // Two seconds span several half-second polls, so a banner that ignored its readiness would have
  // appeared by now.
  g.Wait(2);
  EXPECT_FALSE(g.Ads().IsBannerShown());
  EXPECT_EQ(store->anchoredPosition, resting);
  g.Ads().SetReady("banner", true);
  g.Wait(1);
  EXPECT_TRUE(g.Ads().IsBannerShown());
  // One second allows more than one poll after the banner is ready. A shift of exactly 90, the
  // height announced on the bus, shows that the button was raised once and not again on a later
  // poll.
  EXPECT_EQ(store->anchoredPosition, resting + engine::Vec2(0.0f, 90.0f));
  EXPECT_EQ(g.Scene().uiController->shopButton, &store->Object());
}

// The ways a player leaves a finished game. Decline and Restart are expected to count towards the
// interstitial period; Back and Skip are not. Restart needs the popup shown when no rewarded video
// is ready, the other three need the one that offers a continue.
enum class End { Decline, Restart, Back, Skip };

/// Ends the game on its game-over popup in the way asked, with the
/// interstitial ready or not at that moment, and waits back on the menu.
void EndGame(ServicesGame& g, End how, bool interstitialReady) {
  // Set before the click, because what matters is whether the interstitial is ready at the moment
  // the game ends.
  g.Ads().SetReady("interstitial", interstitialReady);
  switch (how) {
    case End::Decline:
      ASSERT_TRUE(g.IsOpen(contrail::PopupTitle::GameOver));
      g.Click("DeclineButton");
      break;
    case End::Restart:
      ASSERT_TRUE(g.IsOpen(contrail::PopupTitle::Restart));
      g.Click("RestartButton");
      break;
    case End::Back:
      ASSERT_TRUE(g.IsOpen(contrail::PopupTitle::GameOver));
      g.PressBack();
      break;
    case End::Skip:
      ASSERT_TRUE(g.IsOpen(contrail::PopupTitle::GameOver));
      // The outcome has to be chosen before the click that starts the video.
      g.Ads().SetNextRewardedResult("skipped");
      g.Click("ContinueButton");
      break;
  }
  ASSERT_TRUE(g.WaitUntil([&] { return g.Scene().menuLayer->ActiveInHierarchy() && !g.GameOverShown(); }, 2))
      << "not back on the menu";
  // Gives an interstitial time to reach the trace before the caller counts the shows; counted too
  // early, it would be put down to the next game end.
  g.Wait(1);
  g.Ads().SetReady("interstitial", true);
}

TEST(Services, AnInterstitialOnEveryCountedGameEndByTheScenePeriod) {
  struct GameEnd {
    End how;
    bool interstitialReady;
  };
  struct Case {
    const char* name;
    int period;  // -1: the bundled scene's own
    std::vector<GameEnd> ends;
    std::vector<int> showsAfter;  // 1-based game ends followed by an interstitial
  };
  // In "uncounted", with period 2, the first decline counts as one. The unready decline, the Back
  // and the skipped video add nothing, so the fifth end is the second counted one and shows the
  // advert. In "three" the count starts over after the third end, so the fourth shows nothing. A
  // period of 0 never shows one.
  const std::vector<Case> cases = {
      {"bundled",
       -1,
       {{End::Decline, true}, {End::Decline, true}, {End::Restart, true}, {End::Decline, true}},
       {2, 4}},
      // Unready at an end: not counted. Back and a skipped video raise no game end.
      {"uncounted",
       2,
       {{End::Decline, true},
        {End::Decline, false},
        {End::Back, true},
        {End::Skip, true},
        {End::Decline, true}},
       {5}},
      {"three",
       3,
       {{End::Decline, true}, {End::Restart, true}, {End::Decline, true}, {End::Decline, true}},
       {3}},
      {"one", 1, {{End::Decline, true}, {End::Restart, true}}, {1, 2}},
      {"zero", 0, {{End::Decline, true}, {End::Decline, true}}, {}},
  };
  // The expected shows of the "bundled" case, after ends 2 and 4, hold only for a period of 2. A
  // change to the scene data is reported here first.
  EXPECT_EQ(BundledScene()["AdsController"]["showInterstitialAfterGameOverPeriod"], 2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = FreshDir(std::string("interstitial-") + c.name);
    // A negative period writes no scene file, so the game is built with an empty path and plays
    // the bundled scene.
    const fs::path scene = c.period < 0 ? fs::path() : SceneWith(dir, [&](json& d) {
      d["AdsController"]["showInterstitialAfterGameOverPeriod"] = c.period;
    });
    ServicesGame g(dir, scene.string());
    g.AcceptPolicy();
    std::vector<int> shows;
    int shown = 0;
    for (size_t i = 0; i < c.ends.size(); ++i) {
      // Readiness at the moment of death picks the popup: with a video the continue offer, without
      // one the restart screen. It must be set before the game is played, and is off only for the
      // ends that press RestartButton.
      g.Ads().SetReady("rewarded", c.ends[i].how != End::Restart);
      ASSERT_TRUE(g.Click("PlayButton"));
      ASSERT_TRUE(g.WaitForGameOver()) << "game " << i + 1;
      // Ready again once the popup is up. Skip presses ContinueButton and needs a video to skip;
      // with none ready, the continue would be granted for free.
      g.Ads().SetReady("rewarded", true);
      EndGame(g, c.ends[i].how, c.ends[i].interstitialReady);
      const int now = Count(g.Trace(), Ad("show", "interstitial"));
      // `shown` holds the running total, so a rise means that this game end brought an
      // interstitial. Its number is stored counting from 1, as in `showsAfter`.
      if (now > shown) shows.push_back(static_cast<int>(i) + 1);
      EXPECT_LE(now - shown, 1);
      shown = now;
    }
    EXPECT_EQ(shows, c.showsAfter);
  }
}

TEST(Services, ARewardedVideoFinishedContinuesSkippedDeclinesFailedLeavesTheOffer) {
  // The two flags cover three outcomes: playing on, the offer still standing, and neither, which
  // means the player is back on the menu. The checks below derive the menu's state from them.
  struct Case {
    const char* result;
    bool playing;  // the game goes on
    bool offer;    // the game-over popup is still up
  };
  for (const Case& c :
       {Case{"finished", true, false}, Case{"skipped", false, false}, Case{"failed", false, true}}) {
    SCOPED_TRACE(c.result);
    ServicesGame g(FreshDir(std::string("rewarded-") + c.result));
    g.AcceptPolicy();
    g.Click("PlayButton");
    ASSERT_TRUE(g.WaitForGameOver());
    ASSERT_TRUE(g.IsOpen(contrail::PopupTitle::GameOver));
    // Taken while the popup is up, so the time after a continue can be compared with it. A run
    // restarted from zero would have only about 2 s and fall short after any longer flight.
    const float diedAt = g.Mode().SurviveTime;
    g.Ads().SetNextRewardedResult(c.result);
    g.Click("ContinueButton");
    g.Wait(2);

    const Lines trace = g.Trace();
    EXPECT_EQ(Count(trace, Ad("show", "rewarded")), 1);
    EXPECT_EQ(g.Mode().IsGameStarted, c.playing);
    EXPECT_EQ(g.IsOpen(contrail::PopupTitle::GameOver), c.offer);
    EXPECT_EQ(g.Scene().menuLayer->ActiveInHierarchy(), !c.playing && !c.offer);
    EXPECT_LT(FindIn(trace, Bus("GameEnded")), 0) << "only the decline button ends a game for the adverts";
    EXPECT_LT(FindIn(trace, Bus("ShowToast")), 0);
    if (c.playing) {
      // The game was given 2 s after the click; the missing 0.1 s leaves room for the video itself
      // and for frame steps.
      EXPECT_GE(g.Mode().SurviveTime, diedAt + 1.9f) << "a continue keeps the survive time";
      EXPECT_TRUE(g.Scene().plane->ActiveSelf());
      // The only start event is the one from PlayButton: a continue goes on with the same game and
      // does not announce a new one.
      EXPECT_EQ(Count(trace, Bus("GameStarted")), 1);
    }
    if (c.offer) {
      // The failed video leaves the offer standing; another try can pay.
      EXPECT_GE(FindIn(trace, LogLine("info", "Ads Failed")), 0);
      EXPECT_GE(FindIn(trace, Bus("OnAdFailedToLoad")), 0);
      // No result is set for this second try, so it also shows that the failure applied to one
      // video only.
      g.Click("ContinueButton");
      g.Wait(0.5);
      EXPECT_TRUE(g.Mode().IsGameStarted);
      EXPECT_FALSE(g.GameOverShown());
      EXPECT_EQ(Count(g.Trace(), Ad("show", "rewarded")), 2);
    }
    if (!c.playing && !c.offer) {
      // A skipped video ends the run for good, so the survive time goes back to zero, unlike after
      // a failed one, where the offer stands.
      EXPECT_EQ(g.Mode().SurviveTime, 0.0f);
    }
  }
}

TEST(Services, BackDuringAVideoSkipsItAndLeavesTheGameOnTheMenu) {
  // A video long enough to press Back while it plays, as on the desktop.
  ServicesGame g(FreshDir("back-in-video"));
  // Back is pressed about 0.5 s into a 2 s video, and the wait of 3 s after it runs past the point
  // where the video would have finished. A reward arriving late would be caught by the checks that
  // follow.
  g.Ads().SetVideoLength(2.0f);
  g.AcceptPolicy();
  g.Click("PlayButton");
  ASSERT_TRUE(g.WaitForGameOver());
  g.Click("ContinueButton");
  g.Wait(0.5);
  // Without this check the test could pass for the wrong reason, with Back pressed when no video
  // was playing.
  ASSERT_TRUE(g.Ads().IsShowing());
  g.PressBack();
  g.Wait(3);
  EXPECT_FALSE(g.Ads().IsShowing());
  EXPECT_FALSE(g.Mode().IsGameStarted) << "the video resumed a game that had been left";
  EXPECT_TRUE(g.Scene().menuLayer->ActiveInHierarchy());
  EXPECT_FALSE(g.GameOverShown());
  EXPECT_TRUE(g.Scene().plane->ActiveSelf());
  EXPECT_LT(FindIn(g.Trace(), Bus("OnAdRewarded")), 0);
  // And the next game starts as usual.
  g.Click("PlayButton");
  g.Wait(1);
  EXPECT_TRUE(g.Mode().IsGameStarted);
}

TEST(Services, WithoutARewardedVideoTheRestartScreenAndAContinueNeedsNone) {
  ServicesGame g(FreshDir("no-rewarded"));
  g.AcceptPolicy();
  // Must be off before the plane goes down, as the popup is chosen at game over.
  g.Ads().SetReady("rewarded", false);
  g.Click("PlayButton");
  ASSERT_TRUE(g.WaitForGameOver());
  EXPECT_TRUE(g.IsOpen(contrail::PopupTitle::Restart));
  EXPECT_FALSE(g.IsOpen(contrail::PopupTitle::GameOver));
  // The expected result is `NotVisible`: the continue button is in the scene but cannot be pressed
  // on the restart screen.
  EXPECT_EQ(engine::ClickButton(g.Session().Runtime().GetScene(), "ContinueButton"),
            engine::ClickResult::NotVisible);
  g.Click("RestartButton");
  g.Wait(1);
  EXPECT_TRUE(g.Scene().menuLayer->ActiveInHierarchy());
  EXPECT_EQ(Count(g.Trace(), Bus("GameEnded")), 1);

  // Offered while a video was ready, pressed after it went: granted without one.
  g.Ads().SetReady("rewarded", true);
  g.Click("PlayButton");
  ASSERT_TRUE(g.WaitForGameOver());
  ASSERT_TRUE(g.IsOpen(contrail::PopupTitle::GameOver));
  g.Ads().SetReady("rewarded", false);
  g.Click("ContinueButton");
  // A single frame is enough, since there is no video to wait for.
  g.Frame();
  EXPECT_TRUE(g.Mode().IsGameStarted);
  EXPECT_FALSE(g.GameOverShown());
  const Lines trace = g.Trace();
  // The trace covers both games, so this shows that neither the restart nor the free continue
  // played a video.
  EXPECT_EQ(Count(trace, Ad("show", "rewarded")), 0);
  EXPECT_EQ(Count(trace, Bus("ShowToast")), 0);
}

TEST(Services, AShowRefusedByThePlacementGivesTheToastAndACompletedOneItsEvent) {
  ServicesGame g(FreshDir("toast"));
  g.Wait(0.5);
  // The controller is called directly because these requests happen outside a game, where no popup
  // offers a video.
  contrail::AdsController& ads = *g.Scene().ads;
  auto* toast = g.Session().Runtime().GetScene().Find("Toast")->GetComponent<contrail::Toast>();
  ASSERT_NE(toast, nullptr);

  // Before consent there is no placement: nothing is shown and nothing said.
  EXPECT_FALSE(ads.CanShowRewardedVideo());
  ads.ShowRewarded();
  g.Wait(0.5);
  EXPECT_FALSE(toast->IsShowing());
  EXPECT_EQ(Count(g.Trace(), Ev("ad")), 0);

  g.Click("AcceptPolicyButton");
  g.Wait(0.5);
  // Switched off only after consent: the refusal must come from a placement that exists but has
  // nothing to show, unlike the silent case above.
  g.Ads().SetReady("rewarded", false);
  ads.ShowRewarded();
  g.Frame();
  Lines trace = g.Trace();
  const int said = FindIn(trace, Bus("ShowToast"));
  ASSERT_GE(said, 0);
  EXPECT_EQ(trace[said]["payload"], "Sorry, no video available at this moment");
  EXPECT_TRUE(toast->IsShowing());
  EXPECT_EQ(toast->Message(), "Sorry, no video available at this moment");
  EXPECT_EQ(Count(trace, Ad("show", "rewarded")), 0);

  g.Ads().SetReady("rewarded", true);
  ads.ShowRewarded();
  g.Wait(0.5);
  trace = g.Trace();
  EXPECT_EQ(Count(trace, Ad("show", "rewarded")), 1);
  const int done = FindIn(trace, Bus("RewardedComplited"));
  ASSERT_GE(done, 0);
  EXPECT_EQ(trace[done]["payload"], "");
  // Still the one toast from the refused request; the completed video added none.
  EXPECT_EQ(Count(trace, Bus("ShowToast")), 1);
  EXPECT_FALSE(g.Mode().IsGameStarted) << "a completed video outside a game continues nothing";
}

// ---------------------------------------------------------------------------
// Game services

struct Rank {
  const char* field;
  std::string id;
};
const std::vector<Rank>& Ranks() {
  static const std::vector<Rank> ranks = {
      {"pilot_officer", contrail::GPGSIds::achievement_pilot_officer},
      {"flight_lieutenant", contrail::GPGSIds::achievement_flight_lieutenant},
      {"wing_commander", contrail::GPGSIds::achievement_wing_commander},
      {"group_captain", contrail::GPGSIds::achievement_group_captain},
      {"air_marshal", contrail::GPGSIds::achievement_air_marshal},
  };
  return ranks;
}

/// Score (whole seconds) last written on the trace before line `at`.
int ScoreBefore(const Lines& trace, int at) {
  // Stays at -1 when no score was written before `at`, so a rank reported too early fails the
  // comparison with its threshold.
  int score = -1;
  for (int i = 0; i < at; ++i)
    if (trace[i]["ev"] == "bus" && trace[i]["event"] == "ScoreChanged") score = trace[i]["payload"];
  return score;
}

TEST(Services, ScoresAndTheFiveRanksByOrdinaryPlayAreStoredOnceAndSurviveARelaunch) {
  const json thresholds = BundledScene()["AchievementsController"];
  int highest = 0;
  for (const Rank& rank : Ranks()) highest = std::max(highest, thresholds[rank.field].get<int>());
  const fs::path dir = FreshDir("ranks");
  const std::string board = contrail::GPGSIds::leaderboard_best_players;
  std::vector<long long> expected;  // what each game over should post

  {
    ServicesGame g(dir);
    g.AcceptPolicy();
    g.Click("PlayButton");
    // Continue after every death until the highest rank is behind, then decline.
    for (int deaths = 0; deaths < 200; ++deaths) {
      ASSERT_TRUE(g.WaitForGameOver());
      ASSERT_TRUE(g.IsOpen(contrail::PopupTitle::GameOver));
      expected.push_back(static_cast<long long>(g.Mode().SurviveTime));
      // The margin of one second makes the whole-second score exceed the threshold. With a highest
      // threshold of 100, stopping at 101.2 stores 101, and 101 > 100 holds below, whereas
      // stopping at 100.5 would store 100 and fail.
      if (g.Mode().SurviveTime > highest + 1) break;
      g.Click("ContinueButton");
      // Waits until the game really runs again. The old popup could otherwise still satisfy
      // `WaitForGameOver` and the same death would be recorded twice.
      ASSERT_TRUE(g.WaitUntil([&] { return g.Mode().IsGameStarted; }, 1));
    }
    ASSERT_GT(expected.back(), highest);
    g.Click("DeclineButton");
    g.Wait(1);

    const Lines trace = g.Trace();
    std::vector<long long> posted;
    for (const json& j : trace)
      if (j["ev"] == "leaderboard") {
        EXPECT_EQ(j["board"], board);
        posted.push_back(j["score"].get<long long>());
      }
    EXPECT_EQ(posted, expected) << "each game over posts the survive time cut to whole seconds";

    // Each rank is reported only while the score equals its threshold.
    for (const Rank& rank : Ranks()) {
      SCOPED_TRACE(rank.field);
      int reports = 0;
      for (int i = 0; i < static_cast<int>(trace.size()); ++i) {
        if (trace[i]["ev"] != "achievement" || trace[i]["id"] != rank.id) continue;
        ++reports;
        EXPECT_EQ(ScoreBefore(trace, i), thresholds[rank.field].get<int>()) << "at t=" << trace[i]["t"];
        EXPECT_EQ(trace[i]["progress"].get<double>(), 100.0);
      }
      // More than one report is allowed, since a rank can be reported repeatedly while the score
      // stays on its threshold. That it is stored only once is checked in the database.
      EXPECT_GT(reports, 0);
    }
  }

  // Read after the block above has destroyed the game, so its database is no longer in use.
  EXPECT_EQ(StoredScores(dir / "data"), expected);
  auto rows = Query(Database(dir / "data"), "SELECT id, progress, unlocked_at FROM achievements ORDER BY id");
  // One row for each rank, however many times it was reported during play.
  ASSERT_EQ(rows.size(), Ranks().size());
  std::map<std::string, std::string> unlockedAt;
  for (const auto& row : rows) {
    EXPECT_EQ(std::stod(row[1]), 100.0) << row[0];
    EXPECT_FALSE(row[2].empty()) << row[0];
    unlockedAt[row[0]] = row[2];
  }
  for (const Rank& rank : Ranks()) EXPECT_EQ(unlockedAt.count(rank.id), 1u) << rank.id;

  // An unlock keeps its first time: make it plainly old, then earn it again.
  const std::string old = "2001-01-01 00:00:00 UTC";
  // Done between the two games, while neither has the file open. With a date this old, any
  // rewritten unlock time stands out even if both runs fall within the same second.
  Execute(Database(dir / "data"), "UPDATE achievements SET unlocked_at = '" + old + "'");
  {
    ServicesGame g(dir);
    g.Wait(1);
    // The screen lists what the earlier run stored, best first.
    g.Click("LeaderboardButton");
    const auto& lines = g.Scene().gameServices->LeaderboardRows();
    ASSERT_FALSE(lines.empty());
    const long long best = *std::max_element(expected.begin(), expected.end());
    // Only the text of the first line is searched for the best score, so this checks the order of
    // the list but not its layout.
    EXPECT_NE(lines[0]->text.find(std::to_string(best)), std::string::npos) << lines[0]->text;
    g.Click("CloseLeaderboardButton");

    g.Click("PlayButton");
    ASSERT_TRUE(g.WaitForGameOver());
    expected.push_back(static_cast<long long>(g.Mode().SurviveTime));
    EXPECT_GT(Count(g.Trace(), [](const json& j) { return j["ev"] == "achievement"; }), 0)
        << "the first rank's second came again";
  }
  EXPECT_EQ(StoredScores(dir / "data"), expected);
  rows = Query(Database(dir / "data"), "SELECT id, unlocked_at FROM achievements");
  EXPECT_EQ(rows.size(), Ranks().size());
  for (const auto& row : rows) EXPECT_EQ(row[1], old) << row[0];
}

TEST(Services, TheLeaderboardButtonLogsWhetherThePlayerIsSignedInYet) {
  const auto dir = FreshDir("board-button");
  // This run only stores the consent, so that the next one starts without the policy popup
  // covering the buttons.
  ASSERT_EQ(RunGame(dir, "", "wait 0.1\nclick AcceptPolicyButton\nwait 0.5\n").status, 0);
  const auto r = RunGame(dir, "",
                         "frames 1\n"
                         "click LeaderboardButton\n"
                         "click CloseLeaderboardButton\n"
                         "wait 1\n"
                         "click LeaderboardButton\n");
  ASSERT_EQ(r.status, 0) << r.err;
  // Each search starts from the previous hit, which proves the order: board opened, sign-in, board
  // opened again. The first click comes after a single frame, before the sign-in has gone through.
  const int before = Find(r, LogLine("info", "ShowLeaderboardsUI AUITH "));
  ASSERT_GE(before, 0);
  EXPECT_EQ(r.trace[before]["text"], "ShowLeaderboardsUI AUITH False");
  const int signedIn = Find(r, LogLine("info", "Authenticated "), before);
  ASSERT_GT(signedIn, before);
  EXPECT_EQ(r.trace[signedIn]["text"], "Authenticated ");
  const int after = Find(r, LogLine("info", "ShowLeaderboardsUI AUITH "), signedIn);
  ASSERT_GT(after, signedIn);
  EXPECT_EQ(r.trace[after]["text"], "ShowLeaderboardsUI AUITH True");
}

fs::path AnalyticsFile(const fs::path& dataDir) { return dataDir / "analytics.jsonl"; }

TEST(Services, ADamagedDatabaseAndAnUnwritableAnalyticsLogAreReportedAndTheGamePlaysOn) {
  const fs::path dir = FreshDir("damaged-db");
  // Also creates the data folder, which the next write needs: an output stream does not make
  // missing folders.
  fs::create_directories(AnalyticsFile(dir / "data"));  // a folder where the log should be
  const std::string junk = "this was never a database\n";
  std::ofstream(Database(dir / "data"), std::ios::binary) << junk;
  long long score = 0;
  {
    ServicesGame g(dir);
    g.AcceptPolicy();
    g.Click("PlayButton");
    ASSERT_TRUE(g.WaitForGameOver());
    score = static_cast<long long>(g.Mode().SurviveTime);
    const Lines trace = g.Trace();
    EXPECT_GE(FindIn(trace, LogLine("error", "damaged")), 0);
    EXPECT_GE(FindIn(trace, Ev("leaderboard")), 0);
    EXPECT_TRUE(g.IsOpen(contrail::PopupTitle::GameOver));
    // One error for the log however many events follow; they still reach the trace.
    EXPECT_EQ(Count(trace, LogLine("error", "analytics.jsonl")), 1);
    // A first launch alone logs three analytics events, so at least three must be on the trace
    // even though none could be written to the file.
    EXPECT_GE(Count(trace, Ev("analytics")), 3);
  }
  ASSERT_GT(score, 0);
  // Exactly one score: the damaged file was replaced by a working database, and the result of this
  // game went into it.
  EXPECT_EQ(StoredScores(dir / "data"), std::vector<long long>{score});
  bool keptAside = false;
  // `rfind` from position 0 tests whether the name starts with the prefix, so anything may follow
  // ".damaged". The content is compared too, as the old file must be kept unchanged.
  for (const auto& e : fs::directory_iterator(dir / "data"))
    if (e.path().filename().string().rfind(std::string(sdk::LocalGameServices::kFileName) + ".damaged", 0) ==
        0)
      keptAside = keptAside || scenarios::ReadFile(e.path()) == junk;
  EXPECT_TRUE(keptAside) << "the damaged file was not kept";
}

// ---------------------------------------------------------------------------
// Analytics

std::vector<std::tuple<std::string, std::string, long long>> LoggedAnalytics(const fs::path& dataDir) {
  // Gives the same tuples as `AnalyticsOf`, so the file and the trace can be compared directly.
  std::vector<std::tuple<std::string, std::string, long long>> out;
  std::istringstream in(scenarios::ReadFile(AnalyticsFile(dataDir)));
  for (std::string line; std::getline(in, line);) {
    const json j = json::parse(line);
    EXPECT_TRUE(j.contains("time")) << line;
    // Events are expected to carry exactly one parameter. A second one would add another tuple and
    // upset the comparison with the trace.
    EXPECT_EQ(j["params"].size(), 1u) << line;
    for (const auto& [param, value] : j["params"].items())
      out.emplace_back(j["name"], param, value.get<long long>());
  }
  return out;
}

TEST(Services, CoinsAndPurchasesAreLoggedInTheAnalyticsFileAndTheTrace) {
  using Event = std::tuple<std::string, std::string, long long>;
  const fs::path dir = FreshDir("analytics");
  std::vector<Event> all;
  {
    ServicesGame g(dir);
    g.AcceptPolicy();
    all = AnalyticsOf(g.Trace());
    // The game mode's start balance, then the default skin granted through a purchase at price 0.
    const std::vector<Event> start = {{"CoinsCountChanged", "coins_collected", 0},
                                      {"ItemPurchased", "purchased_item", 0},
                                      {"CoinsCountChanged", "coins_collected", 0}};
    EXPECT_EQ(all, start);
  }

  // A returning player with 41 coins.
  const fs::path prefsFile = dir / "data" / "prefs.json";
  // Edited while no game is running; the next launch reads the balance from here. The first launch
  // has already written the file, so only the coin count changes and the stored consent stays.
  json prefs = json::parse(scenarios::ReadFile(prefsFile));
  prefs["int"]["Coin"] = 41;
  std::ofstream(prefsFile) << prefs.dump();
  {
    ServicesGame g(dir);
    g.Wait(0.5);
    // The autopilot flies until it reports being done. The limit of 600 s of game time ends the
    // loop if it never does, and the assertion after it then fails.
    contrail::app::Autopilot pilot(g.Session(), 1);
    while (!pilot.Done() && g.Time() < 600) pilot.Step();
    ASSERT_TRUE(pilot.Done());
    g.Wait(1);
    Lines trace = g.Trace();
    auto events = AnalyticsOf(trace);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events[0], Event("CoinsCountChanged", "coins_collected", 41));
    // Each coin picked up logs the new balance, not the one coin.
    long long balance = 41;
    // The balance goes up before each comparison, so the events must read 42, 43, 44 and so on,
    // with no gap, repeat or other event between them.
    for (size_t i = 1; i < events.size(); ++i)
      EXPECT_EQ(events[i], Event("CoinsCountChanged", "coins_collected", ++balance));
    ASSERT_GT(balance, 41) << "the pilot picked up no coin";

    // Marks the end of the flight, so that only what the store clicks log is compared below.
    const int beforeBuy = static_cast<int>(trace.size());
    g.Click("StoreButton");
    g.Click("StoreCell1");
    g.Click("StoreCell0");
    trace = g.Trace();
    // With 45 coins, for example, buying the first skin logs 35, and going back to skin 0 logs 35
    // again. In both cases the balance is logged before the selection.
    const std::vector<Event> store = {{"ItemPurchased", "purchased_item", 1},
                                      {"CoinsCountChanged", "coins_collected", balance - 10},
                                      {"StorePositionSelected", "selected_item", 1},
                                      // Choosing an owned skin takes nothing and buys nothing.
                                      {"CoinsCountChanged", "coins_collected", balance - 10},
                                      {"StorePositionSelected", "selected_item", 0}};
    EXPECT_EQ(AnalyticsOf(trace, beforeBuy), store);
    // Takes the whole second launch, starting balance included, because the file holds those
    // events as well.
    for (const Event& e : AnalyticsOf(trace)) all.push_back(e);
  }
  // The file keeps every event of both launches, in order.
  EXPECT_EQ(LoggedAnalytics(dir / "data"), all);
}

}  // namespace

// The bottom strip belongs to the banner only while a banner is there: with
// none, a thumb low on the screen steers as anywhere else in its half; with
// one, the banner takes the touch and the plane flies on straight.
TEST(Services, TheBannersStripSteersOnlyWhileNoBannerIsShownThere) {
  // Returns the plane's yaw half a second after the touch, or -1 if no state line was written. The
  // script never ends the touch, so it is still held when the state is read.
  auto yawAfterBottomTouch = [](const std::string& name, bool banner, bool touch) {
    const std::string script = std::string("ads ready banner ") + (banner ? "on" : "off") +
                               "\n"
                               "wait 0.5\n"
                               "click AcceptPolicyButton\n"
                               "wait 1\n"
                               "click PlayButton\n"
                               "wait 0.5\n" +
                               (touch ? "touch began 1 60 4\n" : "") +
                               "wait 0.5\n"
                               "state\n";
    const auto r = RunGame(FreshDir(name), "", script);
    EXPECT_EQ(r.status, 0) << r.err;
    // Makes sure the run had the banner it was meant to have; otherwise the yaw would say nothing
    // about the strip.
    EXPECT_EQ(Find(r, Ad("show", "banner")) >= 0, banner) << name;
    const int state = Find(r, Ev("state"));
    return state >= 0 ? r.trace[state]["plane"]["yaw"].get<double>() : -1.0;
  };
  // The baseline is a flight without a touch. Comparing yaw exactly works because runs with the
  // same steps are expected to fly identically, so any difference comes from the touch.
  const double straight = yawAfterBottomTouch("strip-none", false, false);
  EXPECT_NE(yawAfterBottomTouch("strip-free", false, true), straight) << "no banner: the strip steers";
  EXPECT_EQ(yawAfterBottomTouch("strip-banner", true, true), straight) << "the banner takes the touch";
}
