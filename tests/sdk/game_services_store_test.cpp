// SPDX-License-Identifier: MIT
#include "sdk/game_services_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/disk_writer.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "sdk/pending_reports.h"
#include "support/full_disk.h"
#include "support/scene_fixture.h"
#include "support/temp_folder.h"

namespace contrail::test {
namespace {

class GameServicesStoreTest : public SceneFixture {
 protected:
  int Errors() { return Runtime().GetLog().ErrorCount(); }
  TempFolder folder;
};

TEST_F(GameServicesStoreTest, AnUnlockIsStoredOnceWithItsFirstTime) {
  sdk::GameServicesStore store;
  ASSERT_TRUE(store.Open(folder.File("games.db")));
  EXPECT_TRUE(store.ReportProgress("pilot", 100.0, "first"));
  EXPECT_FALSE(store.ReportProgress("pilot", 100.0, "second"));
  EXPECT_FALSE(store.ReportProgress("pilot", 40.0, "third"));

  const auto all = store.Achievements();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].unlockedAt, "first");
  EXPECT_DOUBLE_EQ(all[0].progress, 100.0);
}

TEST_F(GameServicesStoreTest, PartialProgressDoesNotUnlock) {
  sdk::GameServicesStore store;
  ASSERT_TRUE(store.Open(""));
  EXPECT_FALSE(store.ReportProgress("pilot", 99.5, "now"));
  auto a = store.FindAchievement("pilot");
  ASSERT_TRUE(a.has_value());
  EXPECT_FALSE(a->Unlocked());
  EXPECT_TRUE(store.ReportProgress("pilot", 100.0, "later"));
}

TEST_F(GameServicesStoreTest, ProgressAndScoresSurviveARestart) {
  const std::string path = folder.File("games.db");
  {
    sdk::GameServicesStore store;
    ASSERT_TRUE(store.Open(path));
    store.ReportProgress("pilot", 100.0, "t1");
    store.AddScore("best", 12, "t2");
  }
  sdk::GameServicesStore reopened;
  ASSERT_TRUE(reopened.Open(path));
  EXPECT_FALSE(reopened.ReportProgress("pilot", 100.0, "t3"));
  EXPECT_EQ(reopened.FindAchievement("pilot")->unlockedAt, "t1");
  const auto scores = reopened.TopScores("best", 10);
  ASSERT_EQ(scores.size(), 1u);
  EXPECT_EQ(scores[0].score, 12);
  EXPECT_EQ(scores[0].reportedAt, "t2");
  EXPECT_EQ(Errors(), 0);
}

TEST_F(GameServicesStoreTest, TopScoresAreTheBestTenOfTheirBoardBestFirst) {
  sdk::GameServicesStore store;
  ASSERT_TRUE(store.Open(""));
  for (int64_t s : {5, 40, 3, 40, 17, 8, 1, 2, 99, 6, 7, 4})
    store.AddScore("best", s, "at " + std::to_string(s));
  store.AddScore("other", 1000, "elsewhere");
  store.AddScore("best", 40, "last 40");

  const auto top = store.TopScores("best", 10);
  ASSERT_EQ(top.size(), 10u);
  const int64_t expected[] = {99, 40, 40, 40, 17, 8, 7, 6, 5, 4};
  for (size_t i = 0; i < top.size(); ++i) EXPECT_EQ(top[i].score, expected[i]) << i;
  // Every score is kept; equal scores stay in the order they came.
  EXPECT_EQ(top[3].reportedAt, "last 40");
  EXPECT_EQ(store.LatestBoard(), "best");
}

TEST_F(GameServicesStoreTest, IdsThatLookLikeSqlAreStoredAsText) {
  sdk::GameServicesStore store;
  ASSERT_TRUE(store.Open(""));
  const std::string id = "x', 1, 'y'); DROP TABLE scores; --";
  store.AddScore(id, 3, "now");
  store.ReportProgress(id, 100.0, "now");
  EXPECT_EQ(store.TopScores(id, 10).size(), 1u);
  EXPECT_TRUE(store.FindAchievement(id)->Unlocked());
}

TEST_F(GameServicesStoreTest, TextsOfEverySizeComeBackWhole) {
  // From a few bytes to far past SQLite's largest kept block, so every size
  // of block it asks for is made, grown and handed back.
  sdk::GameServicesStore store;
  ASSERT_TRUE(store.Open(folder.File("games.db")));
  for (size_t length : {1u, 100u, 5000u, 70000u, 300000u}) {
    std::string id(length, 'a');
    for (size_t i = 0; i < length; i += 7) id[i] = static_cast<char>('a' + i % 26);
    const std::string time = "at " + std::to_string(length);
    EXPECT_TRUE(store.ReportProgress(id, 100.0, time)) << length;
    const auto found = store.FindAchievement(id);
    ASSERT_TRUE(found.has_value()) << length;
    EXPECT_EQ(found->id, id);
    EXPECT_EQ(found->unlockedAt, time);
  }
  EXPECT_EQ(store.Achievements().size(), 5u);
}

TEST_F(GameServicesStoreTest, ADamagedFileIsKeptAsideAndANewOneStarted) {
  const std::string path = folder.File("games.db");
  const std::string garbage(8192, '\x5a');
  TempFolder::Write(path, garbage);

  sdk::GameServicesStore store;
  EXPECT_TRUE(store.Open(path));
  EXPECT_GE(Errors(), 1);
  ASSERT_FALSE(store.KeptAside().empty());
  EXPECT_EQ(TempFolder::Read(store.KeptAside()), garbage);
  EXPECT_EQ(store.Path(), path);

  EXPECT_TRUE(store.ReportProgress("pilot", 100.0, "now"));
  sdk::GameServicesStore reopened;
  ASSERT_TRUE(reopened.Open(path));
  EXPECT_TRUE(reopened.FindAchievement("pilot")->Unlocked());
}

TEST_F(GameServicesStoreTest, ASecondDamagedFileDoesNotReplaceTheFirstKeptAside) {
  const std::string path = folder.File("games.db");
  TempFolder::Write(path, std::string(4096, 'a'));
  std::string first;
  {
    sdk::GameServicesStore store;
    store.Open(path);
    first = store.KeptAside();
  }
  TempFolder::Write(path, std::string(4096, 'b'));
  sdk::GameServicesStore store;
  store.Open(path);
  EXPECT_NE(store.KeptAside(), first);
  EXPECT_EQ(TempFolder::Read(first), std::string(4096, 'a'));
  EXPECT_EQ(TempFolder::Read(store.KeptAside()), std::string(4096, 'b'));
}

TEST_F(GameServicesStoreTest, AStoreOpenedAgainWritesEveryReportToItsNewFile) {
  // The writes of play reuse statements made when the store opened: each
  // open makes its own, on its own database, and repeated use keeps working.
  sdk::GameServicesStore store;
  ASSERT_TRUE(store.Open(folder.File("first.db")));
  store.AddScore("best", 1, "t1");
  ASSERT_TRUE(store.Open(folder.File("second.db")));
  for (int64_t s = 2; s <= 4; ++s) EXPECT_TRUE(store.AddScore("best", s, "t" + std::to_string(s)));
  EXPECT_TRUE(store.AddSteps("pilot", 2));
  EXPECT_TRUE(store.AddSteps("pilot", 3));
  EXPECT_FALSE(store.ReportProgress("pilot", 50.0, "t5"));
  EXPECT_TRUE(store.ReportProgress("pilot", 100.0, "t6"));
  EXPECT_FALSE(store.ReportProgress("pilot", 100.0, "t7"));

  sdk::GameServicesStore first, second;
  ASSERT_TRUE(first.Open(folder.File("first.db")));
  ASSERT_TRUE(second.Open(folder.File("second.db")));
  EXPECT_EQ(first.TopScores("best", 10).size(), 1u);
  EXPECT_FALSE(first.FindAchievement("pilot").has_value());
  const auto scores = second.TopScores("best", 10);
  ASSERT_EQ(scores.size(), 3u);
  EXPECT_EQ(scores[0].reportedAt, "t4");
  const auto pilot = second.FindAchievement("pilot");
  ASSERT_TRUE(pilot.has_value());
  EXPECT_EQ(pilot->steps, 5);
  EXPECT_EQ(pilot->unlockedAt, "t6");
  EXPECT_EQ(Errors(), 0);
}

TEST_F(GameServicesStoreTest, AnUnusablePlaceKeepsProgressInMemory) {
  // A folder that is a plain file cannot hold a database, even for root.
  TempFolder::Write(folder.File("blocker"), "x");
  sdk::GameServicesStore store;
  EXPECT_FALSE(store.Open(folder.File("blocker") + "/games.db"));
  EXPECT_GE(Errors(), 1);
  EXPECT_TRUE(store.IsOpen());
  EXPECT_TRUE(store.ReportProgress("pilot", 100.0, "now"));
  EXPECT_EQ(store.TopScores("best", 10).size(), 0u);
  EXPECT_EQ(TempFolder::Read(folder.File("blocker")), "x");
}

/// An outside reader that holds the database (as a backup tool or a viewer
/// would) until it lets go.
class OutsideHolder {
 public:
  explicit OutsideHolder(const std::string& path) {
    sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr);
    // A write transaction kept open: no other writer can commit meanwhile
    // (readers still read, the database being in WAL mode).
    sqlite3_exec(db_, "BEGIN IMMEDIATE; SELECT count(*) FROM scores;", nullptr, nullptr, nullptr);
  }
  ~OutsideHolder() { LetGo(); }
  void LetGo() {
    if (!db_) return;
    sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db_);
    db_ = nullptr;
  }

 private:
  sqlite3* db_ = nullptr;
};

size_t ScoresOn(const std::string& path, const std::string& board) {
  sdk::GameServicesStore check;
  check.Open(path);
  return check.TopScores(board, 100).size();
}

// Reports of play made while an outside reader holds the database are
// neither waited for by the caller nor dropped: they wait, in order and in a
// side file, and reach the database once it is free, in this run or, when
// the run ends first, at the next start.
TEST_F(GameServicesStoreTest, ReportsMadeWhileTheDatabaseIsBusyWaitAndAreWritten) {
  for (const bool endsFirst : {false, true}) {
    SCOPED_TRACE(endsFirst ? "the run ends while busy" : "freed during the run");
    TempFolder here;
    const std::string path = here.File("games.db");
    {
      sdk::GameServicesStore first;
      ASSERT_TRUE(first.Open(path));
    }
    auto holder = std::make_unique<OutsideHolder>(path);
    {
      engine::DiskWriter& writer = Runtime().GetDiskWriter();
      sdk::GameServicesStore store;
      store.SetWriter(&writer);
      ASSERT_TRUE(store.Open(path));
      store.QueueScore("best", 11, "one");
      store.QueueProgress("pilot", 100.0, "one");
      store.QueueScore("best", 12, "two");
      writer.Drain();
      EXPECT_EQ(store.PendingCount(), 3u);
      EXPECT_TRUE(std::filesystem::exists(store.PendingPath()));
      if (!endsFirst) {
        holder->LetGo();
        for (int i = 0; i < 400 && store.PendingCount() > 0; ++i)
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_EQ(store.PendingCount(), 0u);
        EXPECT_FALSE(std::filesystem::exists(store.PendingPath()));
        const auto top = store.TopScores("best", 10);
        ASSERT_EQ(top.size(), 2u);
        EXPECT_EQ(top[0].score, 12);
        EXPECT_TRUE(store.FindAchievement("pilot").has_value());
      }
    }
    holder.reset();
    if (endsFirst) {
      EXPECT_TRUE(std::filesystem::exists(path + ".pending")) << "the waiting reports were not kept";
      // The next start writes them.
      sdk::GameServicesStore next;
      ASSERT_TRUE(next.Open(path));
      EXPECT_EQ(next.TopScores("best", 10).size(), 2u);
      EXPECT_TRUE(next.FindAchievement("pilot").has_value());
      EXPECT_FALSE(std::filesystem::exists(path + ".pending"));
    }
    EXPECT_EQ(ScoresOn(path, "best"), 2u);
    EXPECT_EQ(Errors(), 0);
  }
}

/// Runs `sql` on the file at `path` as an outside program would.
void RunSql(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
  sqlite3_free(error);
  sqlite3_close(db);
}

int64_t CountOn(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr);
  const int64_t n = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int64(stmt, 0) : -1;
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return n;
}

// Another program holds the database as the game starts, in the way that
// keeps even its check from reading (an exclusive lock on a file in
// rollback mode, as an older game or a backup tool leaves it). A short
// hold is waited out; a long one leaves the reports waiting, never the
// store in memory, and they are written once the file is free.
TEST_F(GameServicesStoreTest, ABusyDatabaseAtTheStartIsWaitedForThenItsReportsWait) {
  for (const int holdMs : {100, 1500}) {
    SCOPED_TRACE("held for " + std::to_string(holdMs) + " ms");
    TempFolder here;
    const std::string path = here.File("games.db");
    {
      sdk::GameServicesStore first;
      ASSERT_TRUE(first.Open(path));
      first.AddScore("best", 1, "then");
    }
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &holder), SQLITE_OK);
    ASSERT_EQ(
        sqlite3_exec(holder, "PRAGMA journal_mode = DELETE; BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr),
        SQLITE_OK);
    std::thread letGo([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
      sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr);
      sqlite3_close(holder);
    });
    const int errorsBefore = Errors();
    {
      engine::DiskWriter& writer = Runtime().GetDiskWriter();
      sdk::GameServicesStore store;
      store.SetWriter(&writer);
      EXPECT_TRUE(store.Open(path)) << "a busy database made the store unusable";
      EXPECT_EQ(store.Path(), path);
      for (int score : {11, 12, 13}) store.QueueScore("best", score, "now");
      letGo.join();
      for (int i = 0; i < 400 && store.PendingCount() > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      EXPECT_EQ(store.PendingCount(), 0u);
    }
    EXPECT_EQ(ScoresOn(path, "best"), 4u);
    EXPECT_EQ(Errors(), errorsBefore);
  }
}

// A full disk drops nothing: the reports are kept (in memory, as the side
// file cannot be written either), said to be unsaved for that reason, and
// written once there is room again, in the same run.
TEST_F(GameServicesStoreTest, AFullDiskKeepsTheReportsAndWritesThemWhenThereIsRoom) {
  const std::string path = folder.File("games.db");
  engine::DiskWriter& writer = Runtime().GetDiskWriter();
  sdk::GameServicesStore store;
  store.SetWriter(&writer);
  ASSERT_TRUE(store.Open(path));
  store.QueueScore("best", 1, "before");
  writer.Drain();
  {
    FullDisk full(64);  // not even the side file
    for (int score : {21, 22, 23}) store.QueueScore("best", score, "full");
    store.QueueProgress("pilot", 100.0, "full");
    const sdk::GameServicesStore::Unsaved unsaved = store.WhatIsUnsaved();
    EXPECT_EQ(unsaved.scores, 3u);
    EXPECT_EQ(unsaved.others, 1u);
    EXPECT_FALSE(unsaved.why.empty());
    EXPECT_EQ(store.TopScores("best", 10).size(), 4u) << "the game's end does not see what waits";
  }
  for (int i = 0; i < 400 && store.PendingCount() > 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(store.PendingCount(), 0u);
  EXPECT_FALSE(store.WhatIsUnsaved().Any());
  store.Flush();
  EXPECT_GE(Errors(), 1);  // the full disk is told, once the game waits for the writer anyway
  EXPECT_EQ(ScoresOn(path, "best"), 4u);
  EXPECT_TRUE(store.FindAchievement("pilot").has_value());
}

// The side file can outlive the commit of its reports (a kill in between):
// a score or a step the database already took is not taken again, a line of
// an older file without an id is given one, and a kill's temporaries go.
TEST_F(GameServicesStoreTest, TheReportsThatWaitAreTakenOnceAndAKillsLeftoversGo) {
  const std::string path = folder.File("games.db");
  {
    sdk::GameServicesStore first;
    ASSERT_TRUE(first.Open(path));
  }
  // What the database took before the kill.
  RunSql(path,
         "INSERT INTO scores (board, score, reported_at, report_id) VALUES ('best', 30, 't', 5);"
         "INSERT INTO step_reports (report_id) VALUES (6);"
         "INSERT INTO achievements (id, steps) VALUES ('marshal', 4);");
  std::string pending;
  auto line = [&](int kind, const char* id, int64_t number, int64_t reportId) {
    sdk::PendingReport r;
    r.kind = kind;
    r.id = id;
    r.time = "t";
    r.number = number;
    r.reportId = reportId;
    sdk::AppendPendingLine(pending, r);
  };
  line(sdk::PendingReport::kScore, "best", 30, 5);    // taken before
  line(sdk::PendingReport::kSteps, "marshal", 4, 6);  // taken before
  line(sdk::PendingReport::kScore, "best", 31, 9);    // not yet
  pending += R"({"kind":0,"id":"best","time":"t","number":32,"progress":0})"
             "\n";  // an older file's
  TempFolder::Write(path + ".pending", pending);
  TempFolder::Write(path + ".pending.tmp-4242-1", "half a");
  {
    sdk::GameServicesStore store;
    ASSERT_TRUE(store.Open(path));
    const auto top = store.TopScores("best", 10);
    ASSERT_EQ(top.size(), 3u);
    EXPECT_EQ(top[0].score, 32);
    EXPECT_EQ(top[2].score, 30);
    EXPECT_EQ(store.FindAchievement("marshal")->steps, 4);
    EXPECT_FALSE(store.AddScore("best", -1, "t")) << "a negative score is no survive time";
  }
  EXPECT_FALSE(std::filesystem::exists(path + ".pending"));
  EXPECT_FALSE(std::filesystem::exists(path + ".pending.tmp-4242-1"));
  EXPECT_EQ(ScoresOn(path, "best"), 3u);
  EXPECT_EQ(Errors(), 1);  // the negative score
}

// A database that holds what the game did not make (a trigger that hangs
// every game over, or grows the file at every score; a view; a table of its
// own) is set aside as a damaged one is, and a fresh one is started.
TEST_F(GameServicesStoreTest, ADatabaseWithObjectsTheGameDidNotMakeIsSetAside) {
  const struct {
    const char* name;
    const char* sql;
  } cases[] = {
      {"a trigger that never ends",
       "CREATE TRIGGER hang AFTER INSERT ON scores BEGIN "
       "SELECT count(*) FROM (WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT x FROM "
       "c); END;"},
      {"a trigger that grows the file",
       "CREATE TABLE junk (b BLOB); CREATE TRIGGER grow AFTER INSERT ON scores BEGIN "
       "INSERT INTO junk VALUES (zeroblob(200000000)); END;"},
      {"a view", "CREATE VIEW everything AS SELECT * FROM scores;"},
      {"a table", "CREATE TABLE notes (text TEXT);"},
      {"an index", "CREATE INDEX by_time ON scores (reported_at);"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder here;
    const std::string path = here.File("games.db");
    {
      sdk::GameServicesStore first;
      ASSERT_TRUE(first.Open(path));
      first.AddScore("best", 3, "then");
    }
    RunSql(path, c.sql);
    const int errorsBefore = Errors();
    sdk::GameServicesStore store;
    store.SetWriter(&Runtime().GetDiskWriter());
    ASSERT_TRUE(store.Open(path));
    EXPECT_FALSE(store.KeptAside().empty());
    EXPECT_EQ(Errors(), errorsBefore + 1);
    store.QueueScore("best", 7, "now");
    const auto top = store.TopScores("best", 10);
    ASSERT_EQ(top.size(), 1u);
    EXPECT_EQ(top[0].score, 7);
    EXPECT_EQ(CountOn(store.KeptAside(), "SELECT count(*) FROM scores"), 1) << "the file set aside is whole";
    EXPECT_EQ(CountOn(path, "SELECT count(*) FROM sqlite_schema WHERE type IN ('trigger', 'view')"), 0);
  }
}

// The database is never opened through a link: the store stays in memory
// for the run and the file the link points to is left as it was.
TEST_F(GameServicesStoreTest, ALinkInTheDatabasesPlaceIsNotFollowed) {
  const std::string target = folder.File("elsewhere.db");
  {
    sdk::GameServicesStore real;
    ASSERT_TRUE(real.Open(target));
    real.AddScore("best", 5, "then");
  }
  std::filesystem::create_symlink(target, folder.File("games.db"));
  sdk::GameServicesStore store;
  EXPECT_FALSE(store.Open(folder.File("games.db")));
  EXPECT_TRUE(store.IsOpen());  // in memory
  store.AddScore("best", 99, "now");
  EXPECT_EQ(ScoresOn(target, "best"), 1u);
  EXPECT_TRUE(std::filesystem::is_symlink(folder.File("games.db")));
}

}  // namespace
}  // namespace contrail::test
