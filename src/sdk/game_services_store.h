#pragma once
/// The local game-services database: achievement progress and unlocks, and
/// every reported score with its time, in one SQLite file. All statements are
/// prepared with bound values; nothing reported is pasted into SQL. The
/// writes that come during play use statements prepared once, when the store
/// opens, and kept until it closes.

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/disk_writer.h"

struct sqlite3;
struct sqlite3_stmt;

namespace sdk {

/// With a disk writer (SetWriter), the reports of play are queued and
/// written on the writer thread. A write that finds the database busy (an
/// outside reader holds it) is kept, in order, and tried again until it
/// goes through; until then it is also kept in a side file beside the
/// database (FILE.pending), which the next start picks up, so no report is
/// lost to a busy database or a crash.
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

  GameServicesStore() = default;
  ~GameServicesStore();
  GameServicesStore(const GameServicesStore&) = delete;
  GameServicesStore& operator=(const GameServicesStore&) = delete;

  /// Opens (or creates) the database at `path`; an empty path keeps it in
  /// memory. A file that is not a sound database is kept aside under a new
  /// name and a fresh one is started; a file that cannot be opened or moved
  /// leaves the store in memory for this run, so nothing on disk is lost.
  /// Problems are logged at error level. False when the store is in memory
  /// although a file was asked for.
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
  /// Reports still waiting for a busy database (any thread).
  size_t PendingCount();
  /// The side file of reports waiting for the database.
  std::string PendingPath() const { return path_.empty() ? std::string() : path_ + ".pending"; }
  /// How long a write waits for a busy database before it is kept for later.
  static constexpr int kWriterBusyMilliseconds = 50;

  /// Best first; equal scores in the order they came.
  std::vector<Score> TopScores(const std::string& board, int count) const;
  std::optional<Achievement> FindAchievement(const std::string& id) const;
  std::vector<Achievement> Achievements() const;
  /// The board of the latest score, or empty.
  std::string LatestBoard() const;

 private:
  enum class Health { Sound, Damaged, Unusable };
  enum class Outcome { Done, Busy, Failed };
  enum JobKind { kScore, kProgress, kSteps, kResume, kBatch };
  struct Report {
    int kind = kScore;
    std::string id;  // board or achievement
    std::string time;
    int64_t number = 0;
    double progress = 0.0;
  };
  void RunDiskJob(engine::DiskJob& job) override;
  bool RetryDiskWork() override;
  /// Writer side: one report, without logging (its error is kept).
  Outcome Apply(const Report& r);
  /// Writer side: the first `count` of `reports` in one transaction, all or
  /// (busy) none.
  Outcome ApplyAll(const std::vector<Report>& reports, size_t count);
  /// Main side: into the outbox, and a job posted to take it.
  void Queue(int kind, std::string_view id, std::string_view time, int64_t number, double progress);
  /// Writer side: the waiting reports, in order, as far as they go.
  void ApplyPending();
  /// Writer side: the side file now holds exactly the waiting reports.
  void WritePendingFile();
  void LoadPendingFile();
  void KeepError(const std::string& error);
  bool OpenAt(const std::string& location);
  /// Damaged only when SQLite says the file is not a database or is corrupt;
  /// a busy or unreadable file is never moved.
  Health CreateSchema();
  /// Prepares the kept statements on a sound schema; a failure is logged and
  /// leaves that statement out, so its writes fail as an unprepared one would.
  void PrepareKept();
  void Close();

  sqlite3* db_ = nullptr;
  sqlite3_stmt* addScore_ = nullptr;
  sqlite3_stmt* reportProgress_ = nullptr;
  sqlite3_stmt* addSteps_ = nullptr;
  sqlite3_stmt* isUnlocked_ = nullptr;
  std::string path_;
  std::string keptAside_;
  engine::DiskWriter* writer_ = nullptr;

  std::mutex pendingMutex_;
  std::vector<Report> outbox_;  // handed over, not yet taken by the writer: the first outboxCount_
  size_t outboxCount_ = 0;
  bool outboxQueued_ = false;        // a job that takes the outbox is queued
  std::vector<Report> taken_;        // writer side: the outbox last taken
  std::vector<Report> pending_;      // waiting for a busy database
  std::vector<std::string> errors_;  // failed writes of the writer thread, not logged yet
};

}  // namespace sdk
