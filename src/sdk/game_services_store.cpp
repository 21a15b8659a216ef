#include "sdk/game_services_store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <system_error>
#include <utility>

#include "engine/bounded_file.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "sdk/store_memory.h"

namespace sdk {

namespace {

constexpr const char* kAddScoreSql = "INSERT INTO scores (board, score, reported_at) VALUES (?1, ?2, ?3)";
constexpr const char* kReportProgressSql =
    "INSERT INTO achievements (id, progress, unlocked_at) VALUES (?1, ?2, ?3) "
    "ON CONFLICT (id) DO UPDATE SET progress = max(progress, excluded.progress), "
    "unlocked_at = coalesce(unlocked_at, excluded.unlocked_at)";
constexpr const char* kAddStepsSql =
    "INSERT INTO achievements (id, steps) VALUES (?1, ?2) "
    "ON CONFLICT (id) DO UPDATE SET steps = steps + excluded.steps";
// Unlocked as Achievement::Unlocked() sees it: a time that is not empty.
constexpr const char* kIsUnlockedSql = "SELECT length(unlocked_at) > 0 FROM achievements WHERE id = ?1";

/// A prepared statement in use: one prepared for this use and finalised when
/// it goes out of scope, or one of the store's kept statements, reset with its
/// bindings cleared when it goes out of scope. Bound text is not copied: it
/// must outlive the statement object (every caller binds its own arguments).
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) : db_(db), owned_(true) {
    if (db_ && sqlite3_prepare_v2(db_, sql, -1, &stmt_, nullptr) != SQLITE_OK) {
      engine::LogError("Game services: cannot prepare a statement: {}", sqlite3_errmsg(db_));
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
    engine::LogError("Game services: cannot write to the database: {}", sqlite3_errmsg(db_));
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
  // waits for a busy database stays in the side file for the next start.
  if (writer_) {
    writer_->Drain();
    writer_->Forget(this);
  }
  if (engine::Runtime::Exists()) Flush();
  Close();
}

void GameServicesStore::Close() {
  for (sqlite3_stmt** kept : {&addScore_, &reportProgress_, &addSteps_, &isUnlocked_}) {
    sqlite3_finalize(*kept);
    *kept = nullptr;
  }
  if (db_) sqlite3_close(db_);
  db_ = nullptr;
}

void GameServicesStore::PrepareKept() {
  const std::pair<sqlite3_stmt**, const char*> kept[] = {
      {&addScore_, kAddScoreSql},
      {&reportProgress_, kReportProgressSql},
      {&addSteps_, kAddStepsSql},
      {&isUnlocked_, kIsUnlockedSql},
  };
  for (const auto& [stmt, sql] : kept) {
    if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr) != SQLITE_OK) {
      engine::LogError("Game services: cannot prepare a statement: {}", sqlite3_errmsg(db_));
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
    if (db_) engine::LogError("Game services: cannot open '{}': {}", location, sqlite3_errmsg(db_));
    Close();
    return false;
  }
  // With a disk writer a busy database costs the writer a moment, and the
  // report is kept for later; without, the caller waits as it always did.
  sqlite3_busy_timeout(db_, writer_ ? kWriterBusyMilliseconds : 1000);
  return true;
}

GameServicesStore::Health GameServicesStore::CreateSchema() {
  auto failure = [this] {
    const int code = sqlite3_errcode(db_) & 0xff;
    return code == SQLITE_NOTADB || code == SQLITE_CORRUPT ? Health::Damaged : Health::Unusable;
  };
  // A file that is not a database, or a damaged one, fails here.
  {
    Statement check(db_, "PRAGMA quick_check");
    if (!check) return failure();
    if (!check.Row()) return failure();
    if (check.Text(0) != "ok") return Health::Damaged;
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
      " reported_at TEXT NOT NULL)",
      "CREATE INDEX IF NOT EXISTS scores_by_board ON scores (board, score DESC)",
  };
  // One transaction, and not synced: a new database costs no round of syncs
  // at start-up, and one that a crash cuts short here holds nothing yet (it
  // is found damaged at the next start and started afresh). Reports are
  // synced as always.
  int synchronous = 2;  // FULL, SQLite's own default
  sqlite3_exec(
      db_, "PRAGMA synchronous",
      [](void* out, int, char** values, char**) {
        if (values[0]) *static_cast<int*>(out) = std::atoi(values[0]);
        return 0;
      },
      &synchronous, nullptr);
  sqlite3_exec(db_, "PRAGMA synchronous = OFF", nullptr, nullptr, nullptr);
  struct SyncAgain {
    sqlite3* db;
    int level;
    ~SyncAgain() {
      const std::string sql = "PRAGMA synchronous = " + std::to_string(level);
      sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    }
  } syncAgain{db_, synchronous};
  sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr);
  for (const char* sql : schema) {
    Statement s(db_, sql);
    if (!s || !s.Run()) {
      const Health h = failure();
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      return h;
    }
  }
  if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
    const Health h = failure();
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return h;
  }
  PrepareKept();
  return Health::Sound;
}

bool GameServicesStore::Open(const std::string& path) {
  // The writes queued for the file open now go to it before it closes;
  // what waits for a busy database stays in that file's side file.
  if (writer_) {
    writer_->Drain();
    writer_->Forget(this);
  }
  {
    std::lock_guard lock(pendingMutex_);
    pending_.clear();
    outboxCount_ = 0;
    // Room for the reports of a few game ends from the start.
    for (std::vector<Report>* list : {&outbox_, &taken_}) {
      list->resize(std::max<size_t>(list->size(), 4));
      for (Report& r : *list) {
        r.id.reserve(64);
        r.time.reserve(64);
      }
    }
  }
  path_.clear();
  keptAside_.clear();
  if (path.empty()) return OpenAt(":memory:") && CreateSchema() == Health::Sound;

  Health health = OpenAt(path) ? CreateSchema() : Health::Unusable;
  if (health == Health::Damaged) {
    // Not a sound database: keep the file for whoever wants to look at it and
    // start a fresh one.
    Close();
    const std::string aside = FreeAsideName(path);
    std::error_code ec;
    std::filesystem::rename(path, aside, ec);
    if (!ec) {
      keptAside_ = aside;
      engine::LogError("Game services: '{}' is damaged; kept aside as '{}', starting a new database", path,
                       aside);
      health = OpenAt(path) ? CreateSchema() : Health::Unusable;
    } else {
      engine::LogError("Game services: '{}' is damaged and cannot be moved aside: {}", path, ec.message());
      health = Health::Unusable;
    }
  }
  if (health == Health::Sound) {
    path_ = path;
    // Reports that an earlier run could not write wait in the side file.
    if (writer_) {
      writer_->Post(this, kResume, [](engine::DiskJob&) {});
    } else {
      LoadPendingFile();
      ApplyPending();
      Flush();
    }
    return true;
  }
  engine::LogError("Game services: '{}' is not usable; progress is kept in memory for this run", path);
  if (OpenAt(":memory:")) CreateSchema();
  return false;
}

bool GameServicesStore::ReportProgress(const std::string& id, double progress, std::string_view time) {
  if (!db_) return false;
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
  if (!db_) return false;
  Statement s(db_, addSteps_);
  if (!s) return false;
  s.Bind(1, id);
  s.Bind(2, steps);
  return s.Run();
}

bool GameServicesStore::AddScore(const std::string& board, int64_t score, std::string_view time) {
  if (!db_) return false;
  Statement s(db_, addScore_);
  if (!s) return false;
  s.Bind(1, board);
  s.Bind(2, score);
  s.Bind(3, time);
  return s.Run();
}

std::vector<GameServicesStore::Score> GameServicesStore::TopScores(const std::string& board,
                                                                   int count) const {
  // Reads see every report queued before them.
  if (writer_) writer_->Drain();
  std::vector<Score> out;
  if (!db_ || count <= 0) return out;
  Statement s(db_,
              "SELECT score, reported_at FROM scores WHERE board = ?1 ORDER BY score DESC, id ASC LIMIT ?2");
  if (!s) return out;
  s.Bind(1, board);
  s.Bind(2, static_cast<int64_t>(count));
  while (s.Row()) out.push_back(Score{s.Int(0), s.Text(1)});
  return out;
}

std::optional<GameServicesStore::Achievement> GameServicesStore::FindAchievement(
    const std::string& id) const {
  // Reads see every report queued before them.
  if (writer_) writer_->Drain();
  if (!db_) return std::nullopt;
  Statement s(db_, "SELECT id, progress, steps, unlocked_at FROM achievements WHERE id = ?1");
  if (!s) return std::nullopt;
  s.Bind(1, id);
  if (!s.Row()) return std::nullopt;
  return Achievement{s.Text(0), s.Real(1), s.Int(2), s.Text(3)};
}

std::vector<GameServicesStore::Achievement> GameServicesStore::Achievements() const {
  // Reads see every report queued before them.
  if (writer_) writer_->Drain();
  std::vector<Achievement> out;
  if (!db_) return out;
  Statement s(db_, "SELECT id, progress, steps, unlocked_at FROM achievements ORDER BY id");
  while (s.Row()) out.push_back(Achievement{s.Text(0), s.Real(1), s.Int(2), s.Text(3)});
  return out;
}

std::string GameServicesStore::LatestBoard() const {
  // Reads see every report queued before them.
  if (writer_) writer_->Drain();
  if (!db_) return {};
  Statement s(db_, "SELECT board FROM scores ORDER BY id DESC LIMIT 1");
  return s.Row() ? s.Text(0) : std::string();
}

void GameServicesStore::QueueProgress(const std::string& id, double progress, std::string_view time) {
  if (!writer_) {
    ReportProgress(id, progress, time);
    return;
  }
  Queue(kProgress, id, time, 0, progress);
}

void GameServicesStore::QueueSteps(const std::string& id, int64_t steps) {
  if (!writer_) {
    AddSteps(id, steps);
    return;
  }
  Queue(kSteps, id, {}, steps, 0.0);
}

void GameServicesStore::QueueScore(const std::string& board, int64_t score, std::string_view time) {
  if (!writer_) {
    AddScore(board, score, time);
    return;
  }
  Queue(kScore, board, time, score, 0.0);
}

void GameServicesStore::Queue(int kind, std::string_view id, std::string_view time, int64_t number,
                              double progress) {
  bool post = false;
  {
    std::lock_guard lock(pendingMutex_);
    // Slots are reused with the room their texts had, so a game's end
    // allocates nothing.
    if (outboxCount_ == outbox_.size()) outbox_.emplace_back();
    Report& r = outbox_[outboxCount_++];
    r.kind = kind;
    r.id.assign(id);
    r.time.assign(time);
    r.number = number;
    r.progress = progress;
    post = !outboxQueued_;
    outboxQueued_ = true;
  }
  // Reports that come faster than the disk takes them go in one transaction.
  if (post) writer_->Post(this, kBatch, [](engine::DiskJob&) {});
}

void GameServicesStore::Flush() {
  if (writer_) writer_->Drain();
  std::vector<std::string> errors;
  {
    std::lock_guard lock(pendingMutex_);
    errors.swap(errors_);
  }
  for (const std::string& e : errors) engine::LogError("Game services: cannot write to the database: {}", e);
}

size_t GameServicesStore::PendingCount() {
  std::lock_guard lock(pendingMutex_);
  return pending_.size();
}

void GameServicesStore::KeepError(const std::string& error) {
  std::lock_guard lock(pendingMutex_);
  if (errors_.size() < 16) errors_.push_back(error);
}

GameServicesStore::Outcome GameServicesStore::Apply(const Report& r) {
  if (!db_) return Outcome::Failed;
  auto outcome = [this](int rc) {
    if (rc == SQLITE_DONE || rc == SQLITE_ROW) return Outcome::Done;
    const int code = rc & 0xff;
    if (code == SQLITE_BUSY || code == SQLITE_LOCKED) return Outcome::Busy;
    KeepError(sqlite3_errmsg(db_));
    return Outcome::Failed;
  };
  auto run = [&](sqlite3_stmt* stmt, auto&& bind) {
    if (!stmt) {
      KeepError("a statement could not be prepared");
      return Outcome::Failed;
    }
    bind(stmt);
    const Outcome o = outcome(sqlite3_step(stmt));
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    return o;
  };
  auto text = [](sqlite3_stmt* stmt, int i, const std::string& v) {
    const std::string_view t = std::string_view(v).substr(0, v.find('\0'));
    sqlite3_bind_text(stmt, i, t.data(), static_cast<int>(t.size()), SQLITE_STATIC);
  };
  switch (r.kind) {
    case kScore:
      return run(addScore_, [&](sqlite3_stmt* s) {
        text(s, 1, r.id);
        sqlite3_bind_int64(s, 2, r.number);
        text(s, 3, r.time);
      });
    case kSteps:
      return run(addSteps_, [&](sqlite3_stmt* s) {
        text(s, 1, r.id);
        sqlite3_bind_int64(s, 2, r.number);
      });
    case kProgress:
      return run(reportProgress_, [&](sqlite3_stmt* s) {
        text(s, 1, r.id);
        sqlite3_bind_double(s, 2, r.progress);
        if (r.progress >= 100.0)
          text(s, 3, r.time);
        else
          sqlite3_bind_null(s, 3);
      });
    default:
      return Outcome::Done;
  }
}

GameServicesStore::Outcome GameServicesStore::ApplyAll(const std::vector<Report>& reports, size_t count) {
  if (!db_) return Outcome::Failed;
  auto busy = [this] {
    const int code = sqlite3_errcode(db_) & 0xff;
    return code == SQLITE_BUSY || code == SQLITE_LOCKED;
  };
  if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
    if (busy()) return Outcome::Busy;
    KeepError(sqlite3_errmsg(db_));
    return Outcome::Failed;
  }
  for (size_t i = 0; i < count; ++i) {
    if (Apply(reports[i]) == Outcome::Busy) {
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      return Outcome::Busy;
    }
  }
  if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
    const bool wasBusy = busy();
    if (!wasBusy) KeepError(sqlite3_errmsg(db_));
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return wasBusy ? Outcome::Busy : Outcome::Failed;
  }
  return Outcome::Done;
}

void GameServicesStore::RunDiskJob(engine::DiskJob& job) {
  if (job.kind == kResume) {
    LoadPendingFile();
    ApplyPending();
    return;
  }
  size_t count = 0;
  bool waiting = false;
  {
    std::lock_guard lock(pendingMutex_);
    // The outbox changes places with the writer's own list: both keep their slots.
    std::swap(taken_, outbox_);
    count = outboxCount_;
    outboxCount_ = 0;
    outboxQueued_ = false;
    waiting = !pending_.empty();
  }
  if (count == 0) return;
  if (!waiting && ApplyAll(taken_, count) != Outcome::Busy) return;
  // Behind the reports already waiting, so the order holds.
  {
    std::lock_guard lock(pendingMutex_);
    pending_.insert(pending_.end(), taken_.begin(), taken_.begin() + static_cast<std::ptrdiff_t>(count));
  }
  if (waiting) {
    ApplyPending();
  } else {
    WritePendingFile();
    writer_->WantRetry(this);
  }
}

bool GameServicesStore::RetryDiskWork() {
  ApplyPending();
  std::lock_guard lock(pendingMutex_);
  return !pending_.empty();
}

void GameServicesStore::ApplyPending() {
  std::vector<Report> work;
  {
    std::lock_guard lock(pendingMutex_);
    work = pending_;
  }
  if (work.empty()) return;
  const bool done = ApplyAll(work, work.size()) != Outcome::Busy;
  if (done) {
    std::lock_guard lock(pendingMutex_);
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(work.size()));
  }
  WritePendingFile();
  if (writer_ && !done) writer_->WantRetry(this);
}

void GameServicesStore::WritePendingFile() {
  const std::string path = PendingPath();
  if (path.empty()) return;
  std::string text;
  {
    std::lock_guard lock(pendingMutex_);
    for (const Report& r : pending_) {
      nlohmann::json line = {
          {"kind", r.kind}, {"id", r.id}, {"time", r.time}, {"number", r.number}, {"progress", r.progress}};
      text += line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    }
  }
  if (text.empty()) {
    ::unlink(path.c_str());
    return;
  }
  // A whole new file renamed over the old, made here and never through a link.
  static std::atomic<int> counter{0};
  const std::string temp = path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) {
    KeepError(path + ": cannot keep the reports waiting for the database: " + std::strerror(errno));
    return;
  }
  bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) {
    KeepError(path + ": cannot keep the reports waiting for the database: " + std::strerror(errno));
    ::unlink(temp.c_str());
  }
}

void GameServicesStore::LoadPendingFile() {
  const std::string path = PendingPath();
  if (path.empty()) return;
  std::string text;
  std::string problem;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(path, ec))) return;
  if (!engine::ReadBoundedFile(path, 1u << 20, text, problem)) {
    KeepError(path + ": " + problem);
    return;
  }
  std::vector<Report> loaded;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const auto line = nlohmann::json::parse(text.begin() + static_cast<std::ptrdiff_t>(start),
                                            text.begin() + static_cast<std::ptrdiff_t>(end), nullptr, false);
    start = end + 1;
    if (line.is_discarded() || !line.is_object()) continue;
    Report r;
    try {
      r.kind = line.at("kind").get<int>();
      r.id = line.at("id").get<std::string>();
      r.time = line.at("time").get<std::string>();
      r.number = line.at("number").get<int64_t>();
      r.progress = line.at("progress").get<double>();
    } catch (const nlohmann::json::exception&) {
      continue;
    }
    if (r.kind != kScore && r.kind != kProgress && r.kind != kSteps) continue;
    loaded.push_back(std::move(r));
  }
  std::lock_guard lock(pendingMutex_);
  pending_.insert(pending_.begin(), loaded.begin(), loaded.end());
}

}  // namespace sdk
