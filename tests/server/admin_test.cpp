// SPDX-License-Identifier: MIT
// The operator's command: hiding and showing players and runs, the latest
// rejections with their reasons, and dropping the replays the retention
// policy no longer keeps.
#include "server/admin.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "server/clock.h"
#include "server/db.h"
#include "server/retention.h"
#include "server/server_fixture.h"

namespace contrail::test {
namespace {

// Runs the operator's command inside the test process and returns its exit status. Normal and
// error output are joined in `out`, so a caller can search or print the text without knowing which
// stream it went to; null drops it.
int Admin(const std::string& db, const std::vector<std::string>& args, std::string* out = nullptr) {
  std::ostringstream o, e;
  const int status = server::RunAdmin(db, args, o, e);
  if (out) *out = o.str() + e.str();
  return status;
}

// Posts one honest run and one with a false score, then hides and shows first the run and then its
// player. Either must take the run, its replay and the board entry away, and undoing it must bring
// the three back.
TEST(AdminTest, HiddenPlayersAndRunsLeaveBoardsAndReplays) {
  TestServer server;
  server.Start();
  Api api(server.Port());
  const nlohmann::json p = api.NewPlayer();
  const std::string token = p["token"];
  FakeReplay replay;
  const std::string run = api.PostPlayed(token, replay).body["run"];
  // Verification goes on after the post has returned, so the test waits for the verdict; until
  // then the run is not yet on a board.
  ASSERT_EQ(api.WaitVerified(run)["status"], "accepted");
  FakeReplay cheat = replay;
  // The replay is otherwise unchanged, so the claimed score no longer matches what playing it
  // gives. That is the "result_differs" looked for in the list of rejections.
  cheat.score = 999;
  const std::string bad = api.PostPlayed(token, cheat).body["run"];
  ASSERT_EQ(api.WaitVerified(bad)["status"], "rejected");

  // The total is 1 because there is one player with one accepted run; the rejected one adds
  // nothing.
  auto visible = [&] {
    return api.Call("GET", "/v1/runs/" + run).status == 200 &&
           api.Call("GET", "/v1/runs/" + run + "/replay").status == 200 &&
           api.Call("GET", "/v1/boards/best_players").body["total"] == 1;
  };
  ASSERT_TRUE(visible());
  // The word serves both to build the command, as in "hide-run", and to choose which ID goes with
  // it.
  for (const std::string& what : {std::string("run"), std::string("player")}) {
    const std::string id = what == "run" ? run : p["player"].get<std::string>();
    std::string said;
    EXPECT_EQ(Admin(server.Db(), {"hide-" + what, id}, &said), 0) << said;
    EXPECT_EQ(api.Call("GET", "/v1/runs/" + run).status, 404) << what;
    EXPECT_EQ(api.Call("GET", "/v1/runs/" + run + "/replay").status, 404) << what;
    // Looks at the day's board, while visible() asks without naming a period, so hiding is checked
    // on more than one request.
    EXPECT_EQ(api.Call("GET", "/v1/boards/best_players?period=day").body["total"], 0) << what;
    EXPECT_EQ(Admin(server.Db(), {"unhide-" + what, id}, &said), 0) << said;
    EXPECT_TRUE(visible()) << what;
  }

  std::string listed;
  EXPECT_EQ(Admin(server.Db(), {"rejections", "5"}, &listed), 0);
  EXPECT_NE(listed.find(bad), std::string::npos) << listed;
  EXPECT_NE(listed.find("result_differs"), std::string::npos) << listed;
  EXPECT_EQ(listed.find(run), std::string::npos) << listed;

  // Status 1 means the command was well formed but found no such run. Status 2 means it was
  // refused as written: an ID with characters no ID has, an unknown verb, or a count that is not a
  // number.
  EXPECT_EQ(Admin(server.Db(), {"hide-run", "nosuchrun"}), 1);
  EXPECT_EQ(Admin(server.Db(), {"hide-run", "'; DROP TABLE runs; --"}), 2);
  EXPECT_EQ(Admin(server.Db(), {"explode"}), 2);
  EXPECT_EQ(Admin(server.Db(), {"rejections", "many"}), 2);
}

TEST(AdminTest, PruningDropsOnlyTheOldReplaysOfRejectedRunsAndOfRunsOnNoBoard) {
  TestServer server;
  server.Start();
  Api api(server.Port());
  // The second player has a single run and is hidden as a whole, apart from the case where one run
  // is hidden by itself.
  const nlohmann::json p = api.NewPlayer(), q = api.NewPlayer();
  struct Case {
    const char* name;
    const nlohmann::json* player;
    int frames;
    bool cheat;
    // Chosen to lie one day on either side of the limits: 31 and 29 around the 30 days for
    // rejected runs, 61 and 59 around the 60 for unranked ones. The 400 days are past both.
    int daysAgo;
    bool hide;
    bool kept;
  };
  // The policy keeps rejected replays 30 days and unranked ones 60. The
  // player's best is posted first, so the later, shorter games are on no board.
  const Case cases[] = {
      {"the best, old", &p, 3600, false, 400, false, true},
      {"beaten, old", &p, 1800, false, 61, false, false},
      {"beaten, within its time", &p, 1800, false, 59, false, true},
      {"rejected, old", &p, 1800, true, 31, false, false},
      {"rejected, within its time", &p, 1800, true, 29, false, true},
      {"beaten, old, hidden", &p, 1200, false, 400, true, true},
      {"a hidden player's, old", &q, 1800, false, 400, false, true},
  };
  // Keyed by the case's name, so the names must differ.
  std::map<std::string, std::string> runs;
  server::Connection db(server.Db());
  for (const Case& c : cases) {
    FakeReplay replay;
    replay.frames = c.frames;
    if (c.cheat) replay.score = 999;
    const std::string run = api.PostPlayed((*c.player)["token"], replay).body["run"];
    // The verdict has to be in before the dates are moved back, since the UPDATE below subtracts
    // days from `verified` and a null there would stay null.
    ASSERT_EQ(api.WaitVerified(run)["status"], c.cheat ? "rejected" : "accepted") << c.name;
    runs[c.name] = run;
  }
  for (const Case& c : cases) {
    if (c.hide) {
      ASSERT_EQ(Admin(server.Db(), {"hide-run", runs[c.name]}), 0);
    }
  }
  // Hiding comes after the verdicts. Hidden runs are on no board either, yet the table expects
  // their replays to be kept: age alone does not drop them while they are hidden.
  ASSERT_EQ(Admin(server.Db(), {"hide-player", q["player"]}), 0);
  // Verified that long ago; the boards stay as they are (today's entries).
  for (const Case& c : cases)
    db.Exec("UPDATE runs SET verified = verified - $2::int * interval '1 day' WHERE id = $1",
            {runs[c.name], c.daysAgo});

  const auto prune = [&] {
    std::ostringstream out, err;
    EXPECT_EQ(
        server::RunAdmin(server.Db(), {"prune-replays"}, out, err, {.rejectedDays = 30, .unrankedDays = 60}),
        0)
        << err.str();
    return out.str();
  };
  // Pages of two replays, so the pass crosses from page to page.
  const server::PrunedReplays first =
      server::PruneReplays(db, {.rejectedDays = 30, .unrankedDays = 60}, server::Clock().NowMs(), 2);
  // One replay of each sort goes: the rejected run of 31 days and the beaten one of 61. The other
  // five stay.
  EXPECT_EQ(first.rejected, 1);
  EXPECT_EQ(first.unranked, 1);
  // The second pass goes through the command instead of the function, with the same limits. It
  // must find nothing left, so pruning can be repeated without dropping more.
  const std::string second = prune();
  EXPECT_NE(second.find("dropped 0 replays of rejected runs verified over 30 days ago and 0 of"),
            std::string::npos)
      << second;
  for (const Case& c : cases) {
    const bool has = db.Exec("SELECT 1 FROM replays WHERE run_id = $1", {runs[c.name]}).Rows() == 1;
    EXPECT_EQ(has, c.kept) << c.name;
    // The run itself, its verdict and score, stays.
    EXPECT_EQ(db.Exec("SELECT 1 FROM runs WHERE id = $1", {runs[c.name]}).Rows(), 1) << c.name;
  }
  // After pruning the run still answers while its replay is gone; the best run keeps its replay
  // despite its 400 days.
  EXPECT_EQ(api.Call("GET", "/v1/runs/" + runs["beaten, old"]).status, 200);
  EXPECT_EQ(api.Call("GET", "/v1/runs/" + runs["beaten, old"] + "/replay").status, 404);
  EXPECT_EQ(api.Call("GET", "/v1/runs/" + runs["the best, old"] + "/replay").status, 200);
  EXPECT_EQ(Admin(server.Db(), {"prune-replays", "now"}), 2);
}

}  // namespace
}  // namespace contrail::test
