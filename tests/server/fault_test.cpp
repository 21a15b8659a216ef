// SPDX-License-Identifier: MIT
// Faults: a server killed while it verifies, PostgreSQL stopped and started
// under load, PostgreSQL crashing just after verdicts (which commit without
// waiting for the disk), and several servers and workers on one database. A trigger of
// the test's own counts every verdict written, so a run verified twice shows.
#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "server/db.h"
#include "server/server_fixture.h"

namespace contrail::test {
namespace {

/// A prepared database whose verdicts are counted in `verdicts`.
std::string CountedDatabase() {
  const std::string url = PgCluster::Get().NewDatabase();
  // The trigger below is attached to the runs table, which has to exist first.
  server::PrepareDatabase(url);
  server::Connection c(url);
  // The trigger fires for any update that sets status, even to the value it already had, and
  // verdicts has no unique key, so a second verdict for a run leaves a second row. The row is
  // written in the same transaction as the verdict, so if one is lost the other is too.
  c.ExecScript(
      "CREATE TABLE verdicts (run_id text NOT NULL, status text NOT NULL);"
      "CREATE FUNCTION count_verdict() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
      "INSERT INTO verdicts VALUES (NEW.id, NEW.status); RETURN NULL; END $$;"
      "CREATE TRIGGER count_verdict AFTER UPDATE OF status ON runs FOR EACH ROW EXECUTE FUNCTION "
      "count_verdict();");
  return url;
}

/// Every run verified exactly once, none waiting, and the board holding one
/// entry per player who has an accepted run.
void ExpectEachRunVerifiedOnce(const std::string& url, std::int64_t runs) {
  server::Connection c(url);
  // A single statement reads all the counts from one snapshot. Both the total and the distinct
  // count of verdicts are needed: one run verified twice and another never would give the right
  // total but one distinct run too few.
  const server::Result r = c.Exec(
      "SELECT (SELECT count(*) FROM runs), (SELECT count(*) FROM runs WHERE status = 'accepted'), "
      "(SELECT count(*) FROM verify_queue), (SELECT count(*) FROM verdicts), "
      "(SELECT count(DISTINCT run_id) FROM verdicts), "
      "(SELECT coalesce(sum(n), 0) FROM board_counts WHERE kind = 0), "
      "(SELECT count(DISTINCT player_id) FROM runs WHERE status = 'accepted')");
  EXPECT_EQ(r.Int(0, 0), runs);
  EXPECT_EQ(r.Int(0, 1), runs) << "accepted";
  EXPECT_EQ(r.Int(0, 2), 0) << "still waiting";
  EXPECT_EQ(r.Int(0, 3), runs) << "verdicts written";
  EXPECT_EQ(r.Int(0, 4), runs) << "runs with a verdict";
  EXPECT_EQ(r.Int(0, 5), r.Int(0, 6)) << "board entries";
}

/// Posts `count` honest runs of `sleepMs` each through `api`; their IDs.
std::vector<std::string> PostRuns(Api& api, const std::string& token, int count, int sleepMs) {
  std::vector<std::string> runs;
  FakeReplay replay;
  replay.sleepMs = sleepMs;
  for (int i = 0; i < count; ++i) {
    const Reply r = api.PostPlayed(token, replay);
    EXPECT_EQ(r.status, 202) << r.raw;
    // A reply without a run adds an empty string, so the list has count entries either way; the
    // check above reports the refusal.
    runs.push_back(r.body.value("run", ""));
  }
  return runs;
}

void WaitQueueEmpty(const std::string& url) {
  server::Connection c(url);
  // Polls up to 600 times, 25 ms apart, so for about 15 seconds or a little more. Running out of
  // time is not reported here; the caller's ExpectEachRunVerifiedOnce then finds the runs still
  // waiting.
  for (int i = 0; i < 600 && c.Exec("SELECT count(*) FROM verify_queue").Int(0, 0) > 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
}

std::vector<std::string> ServerArgs(const std::string& db, int port, int workers) {
  return {"--db",           db,
          "--listen",       "127.0.0.1:" + std::to_string(port),
          "--workers",      std::to_string(workers),
          "--rate-player",  "0",
          "--rate-address", "0",
          "--read-timeout", "2"};
}

TEST(FaultTest, AServerKilledWhileVerifyingLosesAndRepeatsNothing) {
  const std::string db = CountedDatabase();
  const int port = FreePort();
  std::vector<std::string> runs;
  {
    ChildServer child(ServerArgs(db, port, 2), port);
    Api api(port);
    const std::string token = api.NewPlayer()["token"];
    // Twelve runs of 150 ms on two workers take about 900 ms, so once the loop below has seen two
    // verdicts there is still work left to interrupt.
    runs = PostRuns(api, token, 12, 150);
    // Killed with verifications under way.
    server::Connection c(db);
    for (int i = 0; i < 200 && c.Exec("SELECT count(*) FROM verdicts").Int(0, 0) < 2; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // SIGKILL cannot be caught, so the server has no chance to finish its runs or hand them back.
    child.Kill(SIGKILL);
    EXPECT_EQ(child.Wait(), 128 + SIGKILL);
    EXPECT_GT(c.Exec("SELECT count(*) FROM verify_queue").Int(0, 0), 0);
  }
  // The new server starts on the same database and must finish whatever is left in the queue,
  // including runs the killed one had begun.
  ChildServer again(ServerArgs(db, port, 2), port);
  WaitQueueEmpty(db);
  ExpectEachRunVerifiedOnce(db, static_cast<std::int64_t>(runs.size()));
}

TEST(FaultTest, ADatabaseStoppedUnderLoadGivesBusyAndTheServerRecovers) {
  TestServer server;
  server.Start();
  Api probe(server.Port());
  const std::string token = probe.NewPlayer()["token"];
  std::atomic<bool> done{false};
  std::atomic<int> ok{0}, busy{0}, other{0};
  std::vector<std::thread> load;
  for (int i = 0; i < 4; ++i)
    load.emplace_back([&, i] {
      Api api(server.Port());
      while (!done) {
        // Odd threads read the player and even ones ask for health, so both kinds of call are
        // under way when the database stops. An answer that is neither 200 nor a 503 with the busy
        // code and a Retry-After header counts as other, which must end at 0.
        const Reply r = i % 2 ? api.Call("GET", "/v1/players/me", "", token) : api.Call("GET", "/healthz");
        if (r.status == 200)
          ++ok;
        else if (r.status == 503 && r.body.value("error", "") == "busy" && !r.Header("Retry-After").empty())
          ++busy;
        else
          ++other;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  PgCluster::Get().Stop();
  std::this_thread::sleep_for(std::chrono::milliseconds(800));
  // Both counts are taken before the restart: the first shows that busy was answered, the second
  // is the mark that successes must pass afterwards.
  const int busyWhileDown = busy;
  const int okBefore = ok;
  PgCluster::Get().Start();
  // Back by itself within a few seconds.
  bool recovered = false;
  for (int i = 0; i < 100 && !recovered; ++i) {
    recovered = probe.Call("GET", "/v1/players/me", "", token).status == 200;
    if (!recovered) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  // Gives the load threads time to succeed again before done stops them; otherwise only the probe
  // might have seen the recovery.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  done = true;
  for (std::thread& t : load) t.join();
  EXPECT_GT(busyWhileDown, 0);
  EXPECT_TRUE(recovered);
  EXPECT_GT(ok.load(), okBefore);
  EXPECT_EQ(other.load(), 0);
}

TEST(FaultTest, ADatabaseCrashingJustAfterVerdictsLosesNoRunAndCountsNoneTwice) {
  const std::string db = CountedDatabase();
  const int port = FreePort();
  ChildServer child(ServerArgs(db, port, 2), port);
  Api api(port);
  const std::string token = api.NewPlayer()["token"];
  const std::vector<std::string> runs = PostRuns(api, token, 20, 15);
  {
    // This connection closes with its block, before the crash. WaitQueueEmpty opens a new one once
    // the database is back.
    server::Connection c(db);
    for (int i = 0; i < 400 && c.Exec("SELECT count(*) FROM verdicts").Int(0, 0) < 8; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // Verdicts of the last moment may be gone; each such run waits again.
  PgCluster::Get().Crash();
  PgCluster::Get().Start();
  WaitQueueEmpty(db);
  // A verdict lost in the crash takes its row in verdicts with it, so a run verified again for
  // that reason still counts once.
  ExpectEachRunVerifiedOnce(db, static_cast<std::int64_t>(runs.size()));
}

TEST(FaultTest, TwoServersAndThreeWorkersVerifyEachRunOnce) {
  const std::string db = CountedDatabase();
  const int portA = FreePort();
  ChildServer a(ServerArgs(db, portA, 1), portA);
  const int portB = FreePort();
  ChildServer b(ServerArgs(db, portB, 1), portB);
  // The worker gets no listen address and shares the work with the two servers only through the
  // database.
  ChildServer worker({"--db", db, "--worker", "--workers", "1"}, 0);
  std::vector<std::thread> clients;
  std::atomic<int> posted{0};
  for (int i = 0; i < 4; ++i)
    clients.emplace_back([&, i] {
      // Two clients post to each server, 15 runs apiece, which makes the 60 expected below.
      Api api(i % 2 ? portA : portB);
      const std::string token = api.NewPlayer()["token"];
      posted += static_cast<int>(PostRuns(api, token, 15, 10).size());
    });
  for (std::thread& t : clients) t.join();
  WaitQueueEmpty(db);
  EXPECT_EQ(posted.load(), 60);
  ExpectEachRunVerifiedOnce(db, 60);
  // SIGTERM, unlike SIGKILL, lets the worker shut down by itself, so it must exit with 0 and not
  // with 128 plus the signal number.
  worker.Kill(SIGTERM);
  EXPECT_EQ(worker.Wait(), 0);
}

}  // namespace
}  // namespace contrail::test
