// SPDX-License-Identifier: MIT
#pragma once
/// The local game-services database: achievement progress and unlocks, and
/// every reported score with its time, in one SQLite file. All statements are
/// prepared with bound values; nothing reported is pasted into SQL. The
/// writes that come during play use statements prepared once, when the store
/// opens, and kept until it closes.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/disk_writer.h"
#include "sdk/pending_reports.h"

struct sqlite3;
struct sqlite3_stmt;

namespace sdk {

/// With a disk writer (SetWriter), the reports of play are queued and
/// written on the writer thread, every report of a group in one transaction.
/// A write that cannot be made (an outside program holds the database, the
/// disk is full) is kept, in order, and tried again until it goes through;
/// until then it is also kept in a side file beside the database
/// (FILE.pending), which the next start picks up, so no report is lost to a
/// busy database, a full disk or a crash. Every score carries an id of its
/// own, so a report the database already took is never taken twice.
///
/// The database is in WAL mode with synchronous=NORMAL: a committed report
/// survives a crash of the program; a power cut can take back the reports
/// committed since the last checkpoint, never corrupt the file.
class GameServicesStore final : private engine::DiskSink {
 public:
  struct Score {
    int64_t score = 0;
    std::string reportedAt;
  };
  struct Achievement {
    std::string id;
    double progress = 0.0;
    int64_t steps = 0;
    /// Empty while locked.
    std::string unlockedAt;
    bool Unlocked() const { return !unlockedAt.empty(); }
  };
  /// What is not saved, neither in the database nor in the side file.
  struct Unsaved {
    size_t scores = 0;
    size_t others = 0;  // progress and steps
    /// The last failure's reason ("database or disk is full").
    std::string why;
    bool noSpace = false;
    bool Any() const { return scores + others > 0; }
  };

  GameServicesStore() = default;
  ~GameServicesStore();
  GameServicesStore(const GameServicesStore&) = delete;
  GameServicesStore& operator=(const GameServicesStore&) = delete;

  /// Opens (or creates) the database at `path`; an empty path keeps it in
  /// memory. A file that is not a sound database, or that holds schema
  /// objects the game did not make (a trigger, a view), is kept aside under a
  /// new name and a fresh one is started. A database that another program
  /// holds is waited for a moment, then the reports wait for it (Open still
  /// succeeds). A file that cannot be opened or moved leaves the store in
  /// memory for this run, so nothing on disk is lost. Problems are logged at
  /// error level. False when the store is in memory although a file was
  /// asked for.
  bool Open(const std::string& path);
  bool IsOpen() const { return db_ != nullptr; }
  /// The file in use; empty when in memory.
  const std::string& Path() const { return path_; }
  /// Where a damaged file was moved to this run; empty if none was.
  const std::string& KeptAside() const { return keptAside_; }

  /// Records progress (a percentage) and, at 100 or more, the unlock with
  /// `time`. An unlock is stored once: later reports keep the first time.
  /// Returns whether this report unlocked the achievement.
  bool ReportProgress(const std::string& id, double progress, std::string_view time);
  bool AddSteps(const std::string& id, int64_t steps);
  /// A negative score is refused (logged, false).
  bool AddScore(const std::string& board, int64_t score, std::string_view time);

  /// Hands the writes of play to `writer` (null: written at once). Call
  /// before Open.
  void SetWriter(engine::DiskWriter* writer) { writer_ = writer; }
  /// The same reports as above, queued for the writer (or written at once
  /// without one); what they will return is not waited for.
  void QueueProgress(const std::string& id, double progress, std::string_view time);
  void QueueSteps(const std::string& id, int64_t steps);
  void QueueScore(const std::string& board, int64_t score, std::string_view time);
  /// Waits until every queued report has been tried once, then logs the
  /// write failures of the writer thread (main thread).
  void Flush();
  /// Reports still waiting for the database (any thread).
  size_t PendingCount();
  /// Waits for the writer, then says what is saved nowhere (main thread).
  Unsaved WhatIsUnsaved();
  /// The side file of reports waiting for the database.
  std::string PendingPath() const { return path_.empty() ? std::string() : path_ + ".pending"; }
  /// How long a write waits for a busy database before it is kept for later.
  static constexpr int kWriterBusyMilliseconds = 50;
  /// How long the start waits for a busy database before its reports wait.
  static constexpr int kOpenBusyMilliseconds = 500;
  /// The most achievements a screen or the start reads.
  static constexpr int kMaxAchievementsRead = 1000;

  /// Best first; equal scores in the order they came. Up to `kBestKept` of a
  /// board come from what the main thread knows (the database's best when
  /// first asked, and the scores queued since), so a game's end reads them
  /// without waiting for the disk.
  std::vector<Score> TopScores(const std::string& board, int count) const;
  static constexpr int kBestKept = 10;
  std::optional<Achievement> FindAchievement(const std::string& id) const;
  /// In the order of their ids, at most `limit`.
  std::vector<Achievement> Achievements(int limit = kMaxAchievementsRead) const;
  /// The board of the latest score, or empty.
  std::string LatestBoard() const;

 private:
  /// Busy: another program holds the file; NoRoom: the disk is full. Both
  /// pass, so the reports wait for them.
  enum class Health { Sound, Damaged, Busy, NoRoom, Unusable };
  enum class Outcome { Done, Busy, Failed };
  enum JobKind { kResume = 16, kBatch = 17 };
  using Report = PendingReport;
  void RunDiskJob(engine::DiskJob& job) override;
  bool RetryDiskWork() override;
  /// Writer side: one report, without logging (its error is kept).
  Outcome Apply(const Report& r);
  /// Writer side: the first `count` of `reports` in one transaction, all or
  /// none.
  Outcome ApplyAll(const std::vector<Report>& reports, size_t count);
  Outcome ApplyAllOnce(const std::vector<Report>& reports, size_t count);
  /// Main side: into the outbox, and a job posted to take it.
  void Queue(int kind, std::string_view id, std::string_view time, int64_t number, double progress);
  /// Writer side (or at once without a writer): the waiting reports, in
  /// order, as far as they go.
  void ApplyPending();
  /// Writer side: the side file now holds exactly the waiting reports.
  void WritePendingFile();
  void LoadPendingFile();
  void RemoveStaleTemporaries();
  void KeepError(const std::string& error);
  /// Logs on the main thread; keeps it for the next Flush on the writer's.
  void Note(bool onWriter, const std::string& text);
  bool OpenAt(const std::string& location);
  /// Opens `path_` and makes its schema, setting a damaged or foreign file
  /// aside; Busy when another program holds it.
  Health OpenFile(bool onWriter);
  /// Damaged only when SQLite says the file is not a database or is corrupt,
  /// or when it holds what the game did not make; a busy or unreadable file
  /// is never moved.
  Health CreateSchema(std::string& foreign);
  /// Writer side (or at once): a file that was busy at the start, tried
  /// again; true once it is ready.
  bool EnsureReady();
  /// Prepares the kept statements on a sound schema; a failure is logged and
  /// leaves that statement out, so its writes fail as an unprepared one would.
  void PrepareKept();
  int64_t NextReportId();
  void Close();
  /// Main thread: a score queued goes into its board's best, when known.
  void NoteBest(std::string_view board, int64_t score, std::string_view time);
  /// The best `count` of `board` in the database and among the reports waiting.
  std::vector<Score> ReadBest(const std::string& board, int count) const;
  /// Main thread, at the start: the best of every board, when there are few.
  void PrimeBest();
  static constexpr size_t kBoardsPrimed = 16;
  bool primed_ = false;  // best_ holds every board there is

  struct Best {
    std::string board;
    std::vector<Score> top;  // best first, at most kBestKept
  };
  mutable std::vector<Best> best_;  // main thread

  sqlite3* db_ = nullptr;
  sqlite3_stmt* addScore_ = nullptr;
  sqlite3_stmt* reportProgress_ = nullptr;
  sqlite3_stmt* addSteps_ = nullptr;
  sqlite3_stmt* noteSteps_ = nullptr;
  sqlite3_stmt* isUnlocked_ = nullptr;
  std::string path_;
  std::string keptAside_;
  engine::DiskWriter* writer_ = nullptr;
  /// The file is open and its schema made; false while it was busy from the start.
  std::atomic<bool> ready_{false};

  mutable std::mutex pendingMutex_;
  static constexpr size_t kOutboxRoom = 128;
  std::vector<Report> outbox_;  // handed over, not yet taken by the writer: the first outboxCount_
  size_t outboxCount_ = 0;
  bool outboxQueued_ = false;       // a job that takes the outbox is queued
  std::vector<Report> taken_;       // writer side: the outbox last taken
  std::vector<Report> pending_;     // waiting for the database
  bool pendingFileCurrent_ = true;  // the side file holds pending_
  std::string failure_;             // the last write failure's reason
  bool failureNoSpace_ = false;
  std::vector<std::string> errors_;  // failed writes of the writer thread, not logged yet
  int64_t nextReportId_ = 0;         // under pendingMutex_
};

}  // namespace sdk
