#pragma once
/// The local game-services database: achievement progress and unlocks, and
/// every reported score with its time, in one SQLite file. All statements are
/// prepared with bound values; nothing reported is pasted into SQL. The
/// writes that come during play use statements prepared once, when the store
/// opens, and kept until it closes.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace sdk {

class GameServicesStore {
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

  /// Best first; equal scores in the order they came.
  std::vector<Score> TopScores(const std::string& board, int count) const;
  std::optional<Achievement> FindAchievement(const std::string& id) const;
  std::vector<Achievement> Achievements() const;
  /// The board of the latest score, or empty.
  std::string LatestBoard() const;

 private:
  enum class Health { Sound, Damaged, Unusable };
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
};

}  // namespace sdk
