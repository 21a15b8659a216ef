#include "sdk/game_services_store.h"

#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <utility>

#include "engine/log.h"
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
  for (int n = 1; std::filesystem::exists(candidate, ec); ++n) candidate = path + ".damaged-" + std::to_string(n);
  return candidate;
}

}  // namespace

GameServicesStore::~GameServicesStore() { Close(); }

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
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
  if (sqlite3_open_v2(location.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
    if (db_) engine::LogError("Game services: cannot open '{}': {}", location, sqlite3_errmsg(db_));
    Close();
    return false;
  }
  sqlite3_busy_timeout(db_, 1000);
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
  for (const char* sql : schema) {
    Statement s(db_, sql);
    if (!s || !s.Run()) return failure();
  }
  PrepareKept();
  return Health::Sound;
}

bool GameServicesStore::Open(const std::string& path) {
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
      engine::LogError("Game services: '{}' is damaged; kept aside as '{}', starting a new database", path, aside);
      health = OpenAt(path) ? CreateSchema() : Health::Unusable;
    } else {
      engine::LogError("Game services: '{}' is damaged and cannot be moved aside: {}", path, ec.message());
      health = Health::Unusable;
    }
  }
  if (health == Health::Sound) {
    path_ = path;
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

std::vector<GameServicesStore::Score> GameServicesStore::TopScores(const std::string& board, int count) const {
  std::vector<Score> out;
  if (!db_ || count <= 0) return out;
  Statement s(db_, "SELECT score, reported_at FROM scores WHERE board = ?1 ORDER BY score DESC, id ASC LIMIT ?2");
  if (!s) return out;
  s.Bind(1, board);
  s.Bind(2, static_cast<int64_t>(count));
  while (s.Row()) out.push_back(Score{s.Int(0), s.Text(1)});
  return out;
}

std::optional<GameServicesStore::Achievement> GameServicesStore::FindAchievement(const std::string& id) const {
  if (!db_) return std::nullopt;
  Statement s(db_, "SELECT id, progress, steps, unlocked_at FROM achievements WHERE id = ?1");
  if (!s) return std::nullopt;
  s.Bind(1, id);
  if (!s.Row()) return std::nullopt;
  return Achievement{s.Text(0), s.Real(1), s.Int(2), s.Text(3)};
}

std::vector<GameServicesStore::Achievement> GameServicesStore::Achievements() const {
  std::vector<Achievement> out;
  if (!db_) return out;
  Statement s(db_, "SELECT id, progress, steps, unlocked_at FROM achievements ORDER BY id");
  while (s.Row()) out.push_back(Achievement{s.Text(0), s.Real(1), s.Int(2), s.Text(3)});
  return out;
}

std::string GameServicesStore::LatestBoard() const {
  if (!db_) return {};
  Statement s(db_, "SELECT board FROM scores ORDER BY id DESC LIMIT 1");
  return s.Row() ? s.Text(0) : std::string();
}

}  // namespace sdk
