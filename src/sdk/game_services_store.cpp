// SPDX-License-Identifier: MIT
#include "sdk/game_services_store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <system_error>
#include <thread>
#include <utility>

#include "engine/bounded_file.h"
#include "engine/disk_writer.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "sdk/store_memory.h"

namespace sdk {

namespace {

// A score the database already holds (its report id) is not inserted again.
constexpr const char* kAddScoreSql =
    "INSERT INTO scores (board, score, reported_at, report_id) VALUES (?1, ?2, ?3, ?4) "
    "ON CONFLICT (report_id) DO NOTHING";
constexpr const char* kReportProgressSql =
    "INSERT INTO achievements (id, progress, unlocked_at) VALUES (?1, ?2, ?3) "
    "ON CONFLICT (id) DO UPDATE SET progress = max(progress, excluded.progress), "
    "unlocked_at = coalesce(unlocked_at, excluded.unlocked_at)";
constexpr const char* kAddStepsSql =
    "INSERT INTO achievements (id, steps) VALUES (?1, ?2) "
    "ON CONFLICT (id) DO UPDATE SET steps = steps + excluded.steps";
// Steps are added once per report: the report's id is noted first, and the
// steps go in only when the note is new.
constexpr const char* kNoteStepsSql =
    "INSERT INTO step_reports (report_id) VALUES (?1) ON CONFLICT DO NOTHING";
// Unlocked as Achievement::Unlocked() sees it: a time that is not empty.
constexpr const char* kIsUnlockedSql = "SELECT length(unlocked_at) > 0 FROM achievements WHERE id = ?1";

/// A prepared statement in use: one prepared for this use and finalised when
/// it goes out of scope, or one of the store's kept statements, reset with its
/// bindings cleared when it goes out of scope. Bound text is not copied: it
/// must outlive the statement object (every caller binds its own arguments).
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) : Statement(db, sql, Quiet{}) {
    quiet_ = false;
    if (db_ && !stmt_) engine::LogError("Game services: cannot prepare a statement: {}", sqlite3_errmsg(db_));
  }
  /// Tells nothing of a failure: the caller reads SQLite's error (a busy
  /// file at the start is waited for, not an error; the writer's thread
  /// never logs).
  struct Quiet {};
  Statement(sqlite3* db, const char* sql, Quiet) : db_(db), owned_(true), quiet_(true) {
    if (db_ && sqlite3_prepare_v2(db_, sql, -1, &stmt_, nullptr) != SQLITE_OK) {
      sqlite3_finalize(stmt_);
      stmt_ = nullptr;
    }
  }
  Statement(sqlite3* db, sqlite3_stmt* kept) : db_(db), stmt_(kept), owned_(false) {}
  ~Statement() {
    if (owned_) {
      sqlite3_finalize(stmt_);
    } else if (stmt_) {
      sqlite3_reset(stmt_);
      sqlite3_clear_bindings(stmt_);
    }
  }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  explicit operator bool() const { return stmt_ != nullptr; }
  sqlite3_stmt* Raw() const { return stmt_; }
  /// The text as far as a first NUL, as its C string would be.
  void Bind(int i, std::string_view v) {
    v = v.substr(0, v.find('\0'));
    sqlite3_bind_text(stmt_, i, v.data(), static_cast<int>(v.size()), SQLITE_STATIC);
  }
  void Bind(int i, int64_t v) { sqlite3_bind_int64(stmt_, i, v); }
  void Bind(int i, double v) { sqlite3_bind_double(stmt_, i, v); }
  void BindNull(int i) { sqlite3_bind_null(stmt_, i); }
  /// True while there is a row.
  bool Row() { return stmt_ && sqlite3_step(stmt_) == SQLITE_ROW; }
  /// Runs a statement without rows; logs a failure.
  bool Run() {
    if (!stmt_) return false;
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_DONE || rc == SQLITE_ROW) return true;
    if (!quiet_) engine::LogError("Game services: cannot write to the database: {}", sqlite3_errmsg(db_));
    return false;
  }
  int64_t Int(int col) { return sqlite3_column_int64(stmt_, col); }
  double Real(int col) { return sqlite3_column_double(stmt_, col); }
  std::string Text(int col) {
    const unsigned char* t = sqlite3_column_text(stmt_, col);
    return t ? reinterpret_cast<const char*>(t) : std::string();
  }

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
  bool owned_;
  bool quiet_ = false;
};

std::string FreeAsideName(const std::string& path) {
  std::error_code ec;
  std::string candidate = path + ".damaged";
  for (int n = 1; std::filesystem::exists(candidate, ec); ++n)
    candidate = path + ".damaged-" + std::to_string(n);
  return candidate;
}

}  // namespace

GameServicesStore::~GameServicesStore() {
  // Whatever was queued is tried before the database closes; what still
  // waits stays in the side file for the next start.
  if (writer_) {
    writer_->Drain();
    writer_->Forget(this);
  }
  if (engine::Runtime::Exists()) Flush();
  Close();
}

void GameServicesStore::Close() {
  for (sqlite3_stmt** kept : {&addScore_, &reportProgress_, &addSteps_, &noteSteps_, &isUnlocked_}) {
    sqlite3_finalize(*kept);
    *kept = nullptr;
  }
  if (db_) sqlite3_close(db_);
  db_ = nullptr;
  ready_ = false;
}

void GameServicesStore::Note(bool onWriter, const std::string& text) {
  if (onWriter)
    KeepError(text);
  else
    engine::LogError("Game services: {}", text);
}

void GameServicesStore::PrepareKept() {
  const std::pair<sqlite3_stmt**, const char*> kept[] = {
      {&addScore_, kAddScoreSql},   {&reportProgress_, kReportProgressSql}, {&addSteps_, kAddStepsSql},
      {&noteSteps_, kNoteStepsSql}, {&isUnlocked_, kIsUnlockedSql},
  };
  for (const auto& [stmt, sql] : kept) {
    if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr) != SQLITE_OK) {
      KeepError(std::string("cannot prepare a statement: ") + sqlite3_errmsg(db_));
      sqlite3_finalize(*stmt);
      *stmt = nullptr;
    }
  }
}

bool GameServicesStore::OpenAt(const std::string& location) {
  Close();
  InstallStoreMemory();
  // A link in the database's place is not followed (SQLite makes its own
  // journals exclusively and without following links too).
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW;
  if (sqlite3_open_v2(location.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
    if (db_) KeepError("cannot open '" + location + "': " + sqlite3_errmsg(db_));
    Close();
    return false;
  }
  // The file may come from anywhere: its schema runs no function with side
  // effects, and nothing may write to the schema behind SQLite's back.
  sqlite3_db_config(db_, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  sqlite3_db_config(db_, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  sqlite3_busy_timeout(db_, writer_ ? kWriterBusyMilliseconds : 1000);
  return true;
}

GameServicesStore::Health GameServicesStore::CreateSchema(std::string& foreign) {
  auto failure = [this] {
    const int code = sqlite3_errcode(db_) & 0xff;
    if (code == SQLITE_BUSY || code == SQLITE_LOCKED) return Health::Busy;
    if (code == SQLITE_FULL || (code == SQLITE_IOERR && engine::IsNoSpaceError(sqlite3_system_errno(db_))))
      return Health::NoRoom;
    return code == SQLITE_NOTADB || code == SQLITE_CORRUPT ? Health::Damaged : Health::Unusable;
  };
  // A file that is not a database, or a damaged one, fails here.
  {
    Statement check(db_, "PRAGMA quick_check", Statement::Quiet{});
    if (!check) return failure();
    if (!check.Row()) return failure();
    if (check.Text(0) != "ok") return Health::Damaged;
  }
  bool complete = false;  // every object of the schema is there already
  // Only what the game makes: a trigger could hang every game over or grow
  // the file without end, a view or another table has no business here.
  {
    static constexpr std::pair<const char*, const char*> kOurs[] = {
        {"table", "achievements"},
        {"table", "scores"},
        {"table", "sqlite_sequence"},
        {"table", "step_reports"},
        {"index", "sqlite_autoindex_achievements_1"},
        {"index", "scores_by_board"},
        {"index", "scores_by_report"},
    };
    Statement objects(db_, "SELECT type, name FROM sqlite_schema", Statement::Quiet{});
    if (!objects) return failure();
    size_t found = 0;
    while (objects.Row()) {
      const std::string type = objects.Text(0), name = objects.Text(1);
      bool ours = false;
      for (const auto& [t, n] : kOurs) ours = ours || (type == t && name == n);
      if (!ours) {
        foreign = type + " '" + name + "'";
        return Health::Damaged;
      }
      ++found;
    }
    complete = found == std::size(kOurs);
    const int code = sqlite3_errcode(db_) & 0xff;
    if (code != SQLITE_OK && code != SQLITE_DONE && code != SQLITE_ROW) return failure();
  }
  // WAL: a report is committed without a sync (synchronous=NORMAL), which
  // keeps it through a crash of the program; the log is synced at each
  // checkpoint. A busy file fails here too, before anything is written.
  // Making the schema is not synced at all: a start costs no round of syncs,
  // and a new file that a crash cuts short here holds nothing yet (it is
  // found damaged at the next start and started afresh).
  struct SyncNormally {
    sqlite3* db;
    ~SyncNormally() { sqlite3_exec(db, "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr); }
  } syncNormally{db_};
  sqlite3_exec(db_, complete ? "PRAGMA synchronous = NORMAL" : "PRAGMA synchronous = OFF", nullptr, nullptr,
               nullptr);
  {
    Statement wal(db_, "PRAGMA journal_mode = WAL", Statement::Quiet{});
    if (!wal || !wal.Row()) return failure();
  }
  // A start needs no write of its own: another program's write does not hold it up.
  if (complete) {
    PrepareKept();
    return Health::Sound;
  }
  const char* const schema[] = {
      "CREATE TABLE IF NOT EXISTS achievements ("
      " id TEXT PRIMARY KEY NOT NULL,"
      " progress REAL NOT NULL DEFAULT 0,"
      " steps INTEGER NOT NULL DEFAULT 0,"
      " unlocked_at TEXT)",
      "CREATE TABLE IF NOT EXISTS scores ("
      " id INTEGER PRIMARY KEY AUTOINCREMENT,"
      " board TEXT NOT NULL,"
      " score INTEGER NOT NULL,"
      " reported_at TEXT NOT NULL,"
      " report_id INTEGER)",
      "CREATE INDEX IF NOT EXISTS scores_by_board ON scores (board, score DESC)",
      "CREATE TABLE IF NOT EXISTS step_reports (report_id INTEGER PRIMARY KEY)",
  };
  if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return failure();
  auto fail = [&] {
    const Health h = failure();
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return h;
  };
  for (const char* sql : schema) {
    Statement s(db_, sql, Statement::Quiet{});
    if (!s || !s.Run()) return fail();
  }
  // A database of an older game has scores without their report ids.
  bool hasReportId = false;
  {
    Statement column(db_, "SELECT count(*) FROM pragma_table_info('scores') WHERE name = 'report_id'",
                     Statement::Quiet{});
    hasReportId = column.Row() && column.Int(0) > 0;
  }
  if (!hasReportId) {
    Statement add(db_, "ALTER TABLE scores ADD COLUMN report_id INTEGER", Statement::Quiet{});
    if (!add || !add.Run()) return fail();
  }
  {
    Statement index(db_, "CREATE UNIQUE INDEX IF NOT EXISTS scores_by_report ON scores (report_id)",
                    Statement::Quiet{});
    if (!index || !index.Run()) return fail();
  }
  if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) return fail();
  PrepareKept();
  return Health::Sound;
}

GameServicesStore::Health GameServicesStore::OpenFile(bool onWriter) {
  std::string foreign;
  Health health = OpenAt(path_) ? CreateSchema(foreign) : Health::Unusable;
  if (health != Health::Damaged) return health;
  // Not a sound database, or not the game's alone: keep the file for
  // whoever wants to look at it and start a fresh one. Its journals go with
  // it, under its new name.
  Close();
  const std::string aside = FreeAsideName(path_);
  std::error_code ec;
  std::filesystem::rename(path_, aside, ec);
  if (ec) {
    Note(onWriter, "'" + path_ + "' is damaged and cannot be moved aside: " + ec.message());
    return Health::Unusable;
  }
  for (const char* journal : {"-wal", "-shm", "-journal"}) {
    std::error_code ignored;
    if (std::filesystem::exists(std::filesystem::symlink_status(path_ + journal, ignored)))
      std::filesystem::rename(path_ + journal, aside + journal, ignored);
  }
  keptAside_ = aside;
  Note(onWriter,
       "'" + path_ + "' is " +
           (foreign.empty() ? std::string("damaged") : "not the game's own (it holds the " + foreign + ")") +
           "; kept aside as '" + aside + "', starting a new database");
  return OpenAt(path_) ? CreateSchema(foreign) : Health::Unusable;
}

bool GameServicesStore::Open(const std::string& path) {
  // The writes queued for the file open now go to it before it closes;
  // what waits for the database stays in that file's side file.
  if (writer_) {
    writer_->Drain();
    writer_->Forget(this);
  }
  Flush();
  {
    std::lock_guard lock(pendingMutex_);
    pending_.clear();
    pendingFileCurrent_ = true;
    failure_.clear();
    failureNoSpace_ = false;
    outboxCount_ = 0;
    // Room from the start for the reports of the game ends a second of play
    // can hold (a score and the achievements' progress for each; the writer
    // takes them at most once a second), so that none of them allocates.
    for (std::vector<Report>* list : {&outbox_, &taken_}) {
      list->resize(std::max<size_t>(list->size(), kOutboxRoom));
      for (Report& r : *list) {
        r.id.reserve(64);
        r.time.reserve(64);
      }
    }
    // Ids that no earlier run gave: the clock's nanoseconds at the start,
    // counted up from there.
    nextReportId_ =
        std::max<int64_t>(nextReportId_ + 1, std::chrono::duration_cast<std::chrono::nanoseconds>(
                                                 std::chrono::system_clock::now().time_since_epoch())
                                                 .count());
  }
  path_.clear();
  keptAside_.clear();
  best_.clear();
  primed_ = false;
  if (path.empty()) {
    const bool ok = OpenAt(":memory:") && [&] {
      std::string foreign;
      return CreateSchema(foreign) == Health::Sound;
    }();
    ready_ = ok;
    Flush();
    return ok;
  }

  path_ = path;
  RemoveStaleTemporaries();
  // Another program holding the file (a backup, a viewer) is waited for a
  // moment; past that the reports wait for it, and the writer tries again.
  Health health = Health::Busy;
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kOpenBusyMilliseconds);
  while (health == Health::Busy) {
    health = OpenFile(/*onWriter=*/false);
    if (health != Health::Busy || std::chrono::steady_clock::now() >= until) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  Flush();
  if (health == Health::Sound || health == Health::Busy || health == Health::NoRoom) {
    ready_ = health == Health::Sound;
    if (health == Health::Busy)
      engine::LogInfo("Game services: '{}' is in use by another program; the reports wait for it", path);
    if (health == Health::NoRoom) {
      {
        std::lock_guard lock(pendingMutex_);
        failure_ = "the database cannot be opened";
        failureNoSpace_ = true;
      }
      engine::LogError("Game services: '{}' cannot be opened: the disk is full; the reports wait for room",
                       path);
      if (writer_) writer_->NoteDiskFull();
    }
    // Reports that an earlier run could not write wait in the side file;
    // they go first, before any report of this run.
    LoadPendingFile();
    PrimeBest();
    if (writer_) {
      writer_->Post(this, kResume, [](engine::DiskJob&) {});
    } else {
      ApplyPending();
    }
    Flush();
    return true;
  }
  engine::LogError("Game services: '{}' is not usable; progress is kept in memory for this run", path);
  path_.clear();
  if (OpenAt(":memory:")) {
    std::string foreign;
    ready_ = CreateSchema(foreign) == Health::Sound;
  }
  Flush();
  return false;
}

bool GameServicesStore::EnsureReady() {
  if (ready_) return true;
  if (path_.empty()) return false;
  const Health health = OpenFile(/*onWriter=*/writer_ != nullptr);
  ready_ = health == Health::Sound;
  if (health == Health::NoRoom) {
    std::lock_guard lock(pendingMutex_);
    failure_ = "the database cannot be opened";
    failureNoSpace_ = true;
  }
  if (!ready_ && health != Health::Busy && health != Health::NoRoom)
    KeepError("'" + path_ + "' cannot be opened; the reports wait");
  return ready_;
}

void GameServicesStore::RemoveStaleTemporaries() {
  // Side files of a write that a kill cut short: this copy of the game
  // holds the folder's lock, so none is in use.
  const std::filesystem::path pending(PendingPath());
  const std::string prefix = pending.filename().string() + ".tmp-";
  const std::filesystem::path folder = pending.has_parent_path() ? pending.parent_path() : ".";
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.rfind(prefix, 0) == 0) ::unlink(it->path().c_str());
  }
}

bool GameServicesStore::ReportProgress(const std::string& id, double progress, std::string_view time) {
  if (!db_ || !EnsureReady()) return false;
  const bool wasUnlocked = [&] {
    Statement check(db_, isUnlocked_);
    if (!check) return false;
    check.Bind(1, id);
    return check.Row() && check.Int(0) != 0;
  }();
  Statement s(db_, reportProgress_);
  if (!s) return false;
  s.Bind(1, id);
  s.Bind(2, progress);
  if (progress >= 100.0) {
    s.Bind(3, time);
  } else {
    s.BindNull(3);
  }
  return s.Run() && !wasUnlocked && progress >= 100.0;
}

bool GameServicesStore::AddSteps(const std::string& id, int64_t steps) {
  if (!db_ || !EnsureReady()) return false;
  Statement s(db_, addSteps_);
  if (!s) return false;
  s.Bind(1, id);
  s.Bind(2, steps);
  return s.Run();
}

bool GameServicesStore::AddScore(const std::string& board, int64_t score, std::string_view time) {
  if (score < 0) {
    engine::LogError("Game services: a negative score ({}) is no survive time; not stored", score);
    return false;
  }
  if (!db_ || !EnsureReady()) return false;
  Statement s(db_, addScore_);
  if (!s) return false;
  s.Bind(1, board);
  s.Bind(2, score);
  s.Bind(3, time);
  s.Bind(4, NextReportId());
  best_.clear();
  primed_ = false;
  return s.Run();
}

std::vector<GameServicesStore::Score> GameServicesStore::TopScores(const std::string& board,
                                                                   int count) const {
  std::vector<Score> out;
  if (count <= 0) return out;
  if (count <= kBestKept) {
    for (const Best& b : best_) {
      if (b.board != board) continue;
      out.assign(b.top.begin(), b.top.begin() + std::min<std::ptrdiff_t>(count, std::ssize(b.top)));
      return out;
    }
    // Every board the database held was read at the start: this one had none.
    if (primed_) return out;
  }
  // Reads see every report queued before them.
  if (writer_) writer_->Drain();
  out = ReadBest(board, std::max(count, kBestKept));
  if (count <= kBestKept) {
    Best b{board, out};
    b.top.reserve(kBestKept + 1);
    best_.push_back(std::move(b));
  }
  if (std::ssize(out) > count) out.resize(static_cast<size_t>(count));
  return out;
}

std::vector<GameServicesStore::Score> GameServicesStore::ReadBest(const std::string& board, int count) const {
  struct Found {
    Score score;
    int64_t reportId;
  };
  std::vector<Found> found;
  // The reports still waiting for the database count too; one that goes in
  // meanwhile is told apart by its id.
  {
    std::lock_guard lock(pendingMutex_);
    for (const Report& r : pending_)
      if (r.kind == Report::kScore && r.id == board) found.push_back({Score{r.number, r.time}, r.reportId});
  }
  const size_t waiting = found.size();
  if (ready_ && db_) {
    Statement s(db_,
                "SELECT score, reported_at, report_id FROM scores WHERE board = ?1 "
                "ORDER BY score DESC, id ASC LIMIT ?2");
    if (s) {
      s.Bind(1, board);
      s.Bind(2, static_cast<int64_t>(count));
      while (s.Row()) {
        const int64_t id = s.Int(2);
        bool seen = false;
        for (size_t i = 0; i < waiting && !seen; ++i) seen = id != 0 && found[i].reportId == id;
        if (!seen) found.push_back({Score{s.Int(0), s.Text(1)}, id});
      }
    }
  }
  // The database's first, in its order, then those still waiting, in theirs.
  std::rotate(found.begin(), found.begin() + static_cast<std::ptrdiff_t>(waiting), found.end());
  std::stable_sort(found.begin(), found.end(),
                   [](const Found& a, const Found& b) { return a.score.score > b.score.score; });
  std::vector<Score> out;
  for (const Found& f : found) {
    if (std::ssize(out) == count) break;
    out.push_back(f.score);
  }
  return out;
}

void GameServicesStore::PrimeBest() {
  best_.clear();
  primed_ = false;
  // The boards in the database, each found by one step along its index, and
  // those of the reports still waiting; a file with more than a few is read
  // board by board when asked.
  std::vector<std::string> boards;
  if (ready_ && db_) {
    Statement next(db_, "SELECT board FROM scores WHERE board > ?1 ORDER BY board LIMIT 1");
    std::string after;
    while (next && boards.size() <= kBoardsPrimed) {
      next.Bind(1, after);
      if (!next.Row()) break;
      after = next.Text(0);
      boards.push_back(after);
      sqlite3_reset(next.Raw());
    }
  }
  {
    std::lock_guard lock(pendingMutex_);
    for (const Report& r : pending_)
      if (r.kind == Report::kScore && std::find(boards.begin(), boards.end(), r.id) == boards.end())
        boards.push_back(r.id);
  }
  if (boards.size() > kBoardsPrimed) return;
  for (const std::string& board : boards) {
    Best b{board, ReadBest(board, kBestKept)};
    b.top.reserve(kBestKept + 1);
    best_.push_back(std::move(b));
  }
  primed_ = true;
}

void GameServicesStore::NoteBest(std::string_view board, int64_t score, std::string_view time) {
  auto it = std::find_if(best_.begin(), best_.end(), [&](const Best& b) { return b.board == board; });
  if (it == best_.end()) {
    // A board new since the start begins with this score.
    if (!primed_) return;
    best_.push_back(Best{std::string(board), {}});
    it = best_.end() - 1;
    it->top.reserve(kBestKept + 1);
  }
  // Behind the equal ones: they came first.
  auto at = std::find_if(it->top.begin(), it->top.end(), [&](const Score& s) { return s.score < score; });
  if (at == it->top.end() && std::ssize(it->top) >= kBestKept) return;
  it->top.insert(at, Score{score, std::string(time)});
  if (std::ssize(it->top) > kBestKept) it->top.pop_back();
}

std::optional<GameServicesStore::Achievement> GameServicesStore::FindAchievement(
    const std::string& id) const {
  // Reads see every report queued before them.
  if (writer_) writer_->Drain();
  if (!ready_ || !db_) return std::nullopt;
  Statement s(db_, "SELECT id, progress, steps, unlocked_at FROM achievements WHERE id = ?1");
  if (!s) return std::nullopt;
  s.Bind(1, id);
  if (!s.Row()) return std::nullopt;
  return Achievement{s.Text(0), s.Real(1), s.Int(2), s.Text(3)};
}

std::vector<GameServicesStore::Achievement> GameServicesStore::Achievements(int limit) const {
  // Reads see every report queued before them.
  if (writer_) writer_->Drain();
  std::vector<Achievement> out;
  if (!ready_ || !db_ || limit <= 0) return out;
  Statement s(db_, "SELECT id, progress, steps, unlocked_at FROM achievements ORDER BY id LIMIT ?1");
  s.Bind(1, static_cast<int64_t>(limit));
  while (s.Row()) out.push_back(Achievement{s.Text(0), s.Real(1), s.Int(2), s.Text(3)});
  return out;
}

std::string GameServicesStore::LatestBoard() const {
  // Reads see every report queued before them.
  if (writer_) writer_->Drain();
  if (!ready_ || !db_) return {};
  Statement s(db_, "SELECT board FROM scores ORDER BY id DESC LIMIT 1");
  return s.Row() ? s.Text(0) : std::string();
}

}  // namespace sdk
